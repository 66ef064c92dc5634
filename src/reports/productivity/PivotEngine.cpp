#include "PivotEngine.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace dk::productivity {

QString PivotHeading::label(int level) const
{
    if (kind == Kind::Total)
        return level == 0 ? QStringLiteral("Total") : QString();
    if (level >= members.size())
        return QString();
    if (kind == Kind::Subtotal && level == members.size() - 1)
        return members.at(level) + QStringLiteral(" Total");
    return members.at(level);
}

bool memberLess(const QString &a, const QString &b)
{
    bool na = false, nb = false;
    const double x = a.toDouble(&na);
    const double y = b.toDouble(&nb);
    if (na && nb)
        return x < y;
    if (na != nb)
        return na; // numbers before texts
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

namespace {

bool keyLess(const QStringList &a, const QStringList &b)
{
    for (int i = 0; i < a.size() && i < b.size(); ++i) {
        if (memberLess(a[i], b[i]))
            return true;
        if (memberLess(b[i], a[i]))
            return false;
    }
    return a.size() < b.size();
}

// The headings of one axis: its detail keys in order, a subtotal after each
// group of a field that shows subtotals (not the innermost), the grand total.
QList<PivotHeading> headings(QList<QStringList> keys, const QStringList &fields, const PivotLayout &layout)
{
    std::sort(keys.begin(), keys.end(), keyLess);
    QList<PivotHeading> out;
    const int n = fields.size();
    for (int i = 0; i < keys.size() && n > 0; ++i) {
        out << PivotHeading{PivotHeading::Kind::Detail, keys[i]};
        for (int level = n - 2; level >= 0; --level) {
            if (!layout.showsSubtotal(fields[level]))
                continue;
            const QStringList prefix = keys[i].mid(0, level + 1);
            if (i + 1 == keys.size() || keys[i + 1].mid(0, level + 1) != prefix)
                out << PivotHeading{PivotHeading::Kind::Subtotal, prefix};
        }
    }
    out << PivotHeading{PivotHeading::Kind::Total, {}};
    return out;
}

QString join(const QStringList &members)
{
    return members.join(QChar(0x1f)) + QChar(0x1e) + QString::number(members.size());
}

} // namespace

PivotTable PivotEngine::compute(const PivotFacts &facts, const PivotLayout &layout)
{
    PivotTable t;
    t.measures = layout.measures;
    QList<int> measureIdx;
    const QStringList allMeasures = pivotMeasureCaptions();
    for (const QString &m : layout.measures)
        measureIdx << allMeasures.indexOf(m);
    auto fieldIndexes = [&](const QStringList &fields, QStringList *kept) {
        QList<int> idx;
        for (const QString &f : fields) {
            const int i = facts.fields.indexOf(f);
            if (i >= 0) {
                idx << i;
                *kept << f;
            }
        }
        return idx;
    };
    const QList<int> rowIdx = fieldIndexes(layout.rows, &t.rowFields);
    const QList<int> colIdx = fieldIndexes(layout.columns, &t.columnFields);
    QList<QPair<int, QSet<QString>>> filters;
    for (auto it = layout.hidden.begin(); it != layout.hidden.end(); ++it) {
        const int i = facts.fields.indexOf(it.key());
        if (i >= 0 && !it.value().isEmpty())
            filters << qMakePair(i, it.value());
    }

    // Which prefix lengths each axis needs: the details, the subtotals shown, the total.
    auto lengths = [&](const QStringList &fields) {
        QList<int> out{int(fields.size()), 0};
        for (int level = 0; level + 1 < fields.size(); ++level)
            if (layout.showsSubtotal(fields[level]))
                out << level + 1;
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    const QList<int> rowLens = lengths(t.rowFields);
    const QList<int> colLens = lengths(t.columnFields);

    QSet<QString> rowSeen, colSeen;
    QList<QStringList> rowKeys, colKeys;
    QHash<QString, std::array<double, MeasureCount>> cells;
    for (int f = 0; f < facts.keys.size(); ++f) {
        const QStringList &key = facts.keys[f];
        bool shown = true;
        for (const auto &flt : filters)
            if (flt.second.contains(key.value(flt.first))) {
                shown = false;
                break;
            }
        if (!shown)
            continue;
        QStringList rk, ck;
        for (int i : rowIdx)
            rk << key.value(i);
        for (int i : colIdx)
            ck << key.value(i);
        const QString rj = join(rk), cj = join(ck);
        if (!rowSeen.contains(rj)) {
            rowSeen.insert(rj);
            rowKeys << rk;
        }
        if (!colSeen.contains(cj)) {
            colSeen.insert(cj);
            colKeys << ck;
        }
        for (int rl : rowLens) {
            const QString r = join(rk.mid(0, rl));
            for (int cl : colLens) {
                auto &sum = cells[r + QChar(0x1d) + join(ck.mid(0, cl))];
                for (int m = 0; m < MeasureCount; ++m)
                    sum[m] += facts.values[f][m];
            }
        }
    }
    if (rowKeys.isEmpty())
        return t; // nothing to show
    t.rows = headings(rowKeys, t.rowFields, layout);
    t.columns = headings(colKeys, t.columnFields, layout);
    const int nm = t.measures.size();
    t.sums.fill(0, t.rows.size() * t.columns.size() * nm);
    t.present.fill(false, t.rows.size() * t.columns.size() * nm);
    for (int r = 0; r < t.rows.size(); ++r) {
        const QString rj = join(t.rows[r].members);
        for (int c = 0; c < t.columns.size(); ++c) {
            const auto it = cells.constFind(rj + QChar(0x1d) + join(t.columns[c].members));
            if (it == cells.constEnd())
                continue;
            for (int m = 0; m < nm; ++m) {
                const int i = (r * t.columns.size() + c) * nm + m;
                t.present[i] = measureIdx[m] >= 0;
                t.sums[i] = measureIdx[m] >= 0 ? it.value()[measureIdx[m]] : 0;
            }
        }
    }
    return t;
}

std::optional<double> PivotTable::value(int row, int column, int measure) const
{
    const int i = (row * columns.size() + column) * measures.size() + measure;
    if (i < 0 || i >= present.size() || !present[i])
        return std::nullopt;
    return sums[i];
}

QString PivotTable::dataColumnCaption(int dataColumn) const
{
    const int nm = measures.size();
    if (nm == 0)
        return {};
    const PivotHeading &h = columns.value(dataColumn / nm);
    QStringList parts;
    for (int level = 0; level < qMax(1, int(columnFields.size())); ++level) {
        const QString l = h.label(level);
        if (!l.isEmpty())
            parts << l;
    }
    if (h.kind == PivotHeading::Kind::Total && columnFields.isEmpty())
        parts.clear();
    parts << measures.value(dataColumn % nm);
    return parts.join(QLatin1Char(' '));
}

std::optional<double> PivotTable::dataValue(int row, int dataColumn) const
{
    const int nm = measures.size();
    if (nm == 0)
        return std::nullopt;
    return value(row, dataColumn / nm, dataColumn % nm);
}

} // namespace dk::productivity
