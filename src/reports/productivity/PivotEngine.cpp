#include "PivotEngine.h"

#include "platform/text/Numbers.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <numeric>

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

namespace {

// A member read once for ordering: its text and, when it is a number, its value.
struct MemberSort {
    QString text;
    bool isNumber = false;
    double number = 0;
    explicit MemberSort(const QString &t) : text(t)
    {
        const std::optional<double> n = text::numberOf(t);
        isNumber = n.has_value();
        number = n.value_or(0);
    }
};

bool sortsBefore(const MemberSort &a, const MemberSort &b)
{
    if (a.isNumber && b.isNumber)
        return a.number < b.number;
    if (a.isNumber != b.isNumber)
        return a.isNumber; // numbers before texts
    const int c = a.text.compare(b.text, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a.text < b.text;
}

} // namespace

bool memberLess(const QString &a, const QString &b)
{
    return sortsBefore(MemberSort(a), MemberSort(b));
}

namespace {

// The members of one fact field, numbered as they are first met, with their
// place in the natural order (members that sort alike share a place).
struct FieldMembers {
    QHash<QString, int> ids;
    QStringList texts;
    QList<int> rank;
    int id(const QString &text)
    {
        const auto it = ids.constFind(text);
        if (it != ids.constEnd())
            return *it;
        texts << text;
        return *ids.insert(text, int(texts.size() - 1));
    }
    void rankMembers()
    {
        QList<MemberSort> read;
        read.reserve(texts.size());
        for (const QString &t : std::as_const(texts))
            read.append(MemberSort(t));
        QList<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return sortsBefore(read[a], read[b]); });
        rank.resize(texts.size());
        int place = 0;
        for (int i = 0; i < order.size(); ++i) {
            if (i > 0 && sortsBefore(read[order[i - 1]], read[order[i]]))
                ++place;
            rank[order[i]] = place;
        }
    }
};

// One axis: the fact fields of its levels and the distinct member
// combinations of the facts shown, as member numbers.
struct Axis {
    QList<int> factFields;
    QList<QList<int>> keys;
    QHash<QList<int>, int> keyIndex;
    // The detail key of a fact's members.
    int keyOf(const QList<int> &key)
    {
        const auto it = keyIndex.constFind(key);
        if (it != keyIndex.constEnd())
            return *it;
        keys << key;
        return *keyIndex.insert(key, int(keys.size() - 1));
    }
};

// The headings of one axis: its detail keys in the natural order of their
// members (the order they were met where they sort alike), a subtotal after
// each group of a field that shows subtotals (not the innermost), the grand
// total. targets receives, for each detail key, every heading it adds to.
QList<PivotHeading> headings(const Axis &axis, const QList<FieldMembers> &members, const QStringList &fields,
                             const PivotLayout &layout, QList<QList<int>> *targets)
{
    const int n = int(fields.size());
    QList<int> order(axis.keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const QList<int> &x = axis.keys[a], &y = axis.keys[b];
        for (int level = 0; level < n; ++level) {
            const QList<int> &rank = members[axis.factFields[level]].rank;
            if (rank[x[level]] != rank[y[level]])
                return rank[x[level]] < rank[y[level]];
        }
        return a < b;
    });
    const auto textsOf = [&](const QList<int> &key, int length) {
        QStringList out;
        out.reserve(length);
        for (int level = 0; level < length; ++level)
            out << members[axis.factFields[level]].texts[key[level]];
        return out;
    };
    const auto samePrefix = [](const QList<int> &a, const QList<int> &b, int length) {
        return std::equal(a.begin(), a.begin() + length, b.begin());
    };
    QList<PivotHeading> out;
    QHash<QList<int>, QList<int>> subtotals; // by the members they close
    for (int i = 0; i < order.size() && n > 0; ++i) {
        const QList<int> &key = axis.keys[order[i]];
        out << PivotHeading{PivotHeading::Kind::Detail, textsOf(key, n)};
        for (int level = n - 2; level >= 0; --level) {
            if (!layout.showsSubtotal(fields[level]))
                continue;
            if (i + 1 < order.size() && samePrefix(axis.keys[order[i + 1]], key, level + 1))
                continue;
            subtotals[key.mid(0, level + 1)] << int(out.size());
            out << PivotHeading{PivotHeading::Kind::Subtotal, textsOf(key, level + 1)};
        }
    }
    out << PivotHeading{PivotHeading::Kind::Total, {}};
    // A detail adds to its own heading, to every subtotal of the same
    // members as its own at that level (members that sort alike can part a
    // group in two), and to the total.
    targets->fill(QList<int>(), axis.keys.size());
    int at = 0;
    for (int i = 0; i < out.size(); ++i)
        if (out[i].kind == PivotHeading::Kind::Detail)
            (*targets)[order[at++]] << i;
    for (int k = 0; k < axis.keys.size() && !subtotals.isEmpty(); ++k)
        for (int level = n - 2; level >= 0; --level)
            (*targets)[k] += subtotals.value(axis.keys[k].mid(0, level + 1));
    for (QList<int> &t : *targets)
        t << int(out.size() - 1);
    return out;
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
    Axis rowAxis, colAxis;
    rowAxis.factFields = fieldIndexes(layout.rows, &t.rowFields);
    colAxis.factFields = fieldIndexes(layout.columns, &t.columnFields);
    QList<QPair<int, QSet<QString>>> filters;
    for (auto it = layout.hidden.begin(); it != layout.hidden.end(); ++it) {
        const int i = facts.fields.indexOf(it.key());
        if (i >= 0 && !it.value().isEmpty())
            filters << qMakePair(i, it.value());
    }

    // The facts shown, by the detail keys of both axes; members as numbers.
    QList<FieldMembers> members(facts.fields.size());
    QList<QPair<int, int>> cellOf(facts.keys.size(), {-1, -1});
    QList<int> rk, ck;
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
        rk.clear();
        ck.clear();
        for (int i : rowAxis.factFields)
            rk << members[i].id(key.value(i));
        for (int i : colAxis.factFields)
            ck << members[i].id(key.value(i));
        cellOf[f] = {rowAxis.keyOf(rk), colAxis.keyOf(ck)};
    }
    if (rowAxis.keys.isEmpty())
        return t; // nothing to show
    for (FieldMembers &m : members)
        m.rankMembers();
    QList<QList<int>> rowTargets, colTargets;
    t.rows = headings(rowAxis, members, t.rowFields, layout, &rowTargets);
    t.columns = headings(colAxis, members, t.columnFields, layout, &colTargets);

    // Each fact adds to every heading of its row and of its column, in the
    // order of the facts.
    const int nm = int(t.measures.size());
    const qsizetype columns = t.columns.size();
    t.sums.fill(0, t.rows.size() * columns * nm);
    t.present.fill(false, t.rows.size() * columns * nm);
    for (int f = 0; f < facts.keys.size(); ++f) {
        const auto [r, c] = cellOf[f];
        if (r < 0)
            continue;
        const std::array<double, MeasureCount> &v = facts.values[f];
        for (int row : rowTargets[r])
            for (int column : colTargets[c])
                for (int m = 0; m < nm; ++m) {
                    if (measureIdx[m] < 0)
                        continue;
                    const qsizetype i = (row * columns + column) * nm + m;
                    t.present[i] = true;
                    t.sums[i] += v[measureIdx[m]];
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
