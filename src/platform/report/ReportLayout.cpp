#include "ReportLayout.h"

#include "platform/db/Values.h"

#include <QFontMetricsF>
#include <QImage>
#include <cmath>
#include <functional>
#include <limits>

namespace dk::report {

namespace {

constexpr double kMeasureDpi = 1200.0;
constexpr double kToPoints = 72.0 / kMeasureDpi;
constexpr double kRuleGap = 3.0;     // room a rule takes above or below a line
constexpr double kRowPad = 1.0;      // above and below each detail row
constexpr double kGroupGap = 5.0;    // above a group header that follows another group

// Sums, counts and extremes of the numeric fields within one scope (a group
// or the whole report).
struct Acc {
    qint64 records = 0;
    QVector<qint64> count;     // values that are not Null
    QVector<qint64> numbers;   // values that read as numbers
    QVector<double> sum, min, max;

    explicit Acc(int fields = 0)
        : count(fields, 0), numbers(fields, 0), sum(fields, 0.0), min(fields, 0.0), max(fields, 0.0) {}

    void add(const QVariantList &row, const QVector<int> &fields)
    {
        ++records;
        for (int i : fields) {
            const QVariant &v = row[i];
            if (db::isNull(v))
                continue;
            ++count[i];
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                continue;
            if (numbers[i] == 0) {
                min[i] = d;
                max[i] = d;
            } else {
                min[i] = qMin(min[i], d);
                max[i] = qMax(max[i], d);
            }
            ++numbers[i];
            sum[i] += d;
        }
    }

    QVariant value(Aggregate a, int i) const
    {
        if (i < 0)
            return {};
        switch (a) {
        case Aggregate::Sum: return sum[i];
        case Aggregate::Count: return count[i];
        case Aggregate::Avg: return numbers[i] ? QVariant(sum[i] / numbers[i]) : QVariant();
        case Aggregate::Min: return numbers[i] ? QVariant(min[i]) : QVariant();
        case Aggregate::Max: return numbers[i] ? QVariant(max[i]) : QVariant();
        case Aggregate::None: break;
        }
        return {};
    }
};

// The row and totals a text is filled from.
struct Scope {
    const QVariantList *row = nullptr;
    const Acc *acc = nullptr;
};

class Measure {
public:
    Measure(const QString &family, const QVector<StyleDef> &styles) : m_dev(1, 1, QImage::Format_RGB32)
    {
        const int dpm = int(std::lround(kMeasureDpi / 0.0254));
        m_dev.setDotsPerMeterX(dpm);
        m_dev.setDotsPerMeterY(dpm);
        for (const StyleDef &s : styles)
            m_fm << QFontMetricsF(reportFont(family, s), &m_dev);
    }

    double width(int style, const QString &s) const { return m_fm[style].horizontalAdvance(s) * kToPoints; }
    double lineHeight(int style) const { return m_fm[style].lineSpacing() * kToPoints; }
    QString elide(int style, const QString &s, double w) const
    {
        if (width(style, s) <= w)
            return s;
        return m_fm[style].elidedText(s, Qt::ElideRight, w / kToPoints);
    }

    QStringList wrap(int style, const QString &text, double w) const
    {
        QStringList out;
        for (const QString &para : text.split(QLatin1Char('\n'))) {
            QString line;
            for (const QString &word : para.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString tried = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                if (width(style, tried) <= w) {
                    line = tried;
                    continue;
                }
                if (!line.isEmpty())
                    out << line;
                line = word;
                // A word wider than the column is broken where it must be.
                while (width(style, line) > w && line.size() > 1) {
                    int n = line.size() - 1;
                    while (n > 1 && width(style, line.left(n)) > w)
                        --n;
                    out << line.left(n);
                    line = line.mid(n);
                }
            }
            out << line;
        }
        while (out.size() > 1 && out.last().isEmpty())
            out.removeLast();
        return out;
    }

private:
    QImage m_dev;
    QVector<QFontMetricsF> m_fm;
};

// A piece of the report that stays on one page, drawn once its place is known.
struct Band {
    double height = 0;
    std::function<void(double y, int page, QVector<LayoutItem> &items)> draw;
};

class Layouter {
public:
    Layouter(const ReportContent &c, const QSizeF &printable) : c(c), t(c.tmpl), d(c.data)
    {
        styleOf(QStringLiteral("normal"));
        styleOf(QStringLiteral("heading"));
        for (const auto *lines : {&t.reportHeader, &t.pageHeader, &t.pageFooter, &t.reportFooter, &t.noRows})
            for (const LineDef &l : *lines)
                styleOf(l.style);
        for (const GroupDef &g : t.groups)
            for (const auto *lines : {&g.header, &g.footer})
                for (const LineDef &l : *lines)
                    styleOf(l.style);
        m_measure = std::make_unique<Measure>(t.fontFamily, m_result.styles);
        m_result.fontFamily = t.fontFamily;

        double x = 0;
        for (const ColumnDef &col : t.columns) {
            m_colX << x;
            m_colField << d.indexOf(col.field);
            x += col.width;
        }
        const double columnsWidth = x;
        if (columnsWidth > printable.width() && columnsWidth > 0)
            m_result.scale = printable.width() / columnsWidth;
        m_width = qMax(printable.width() / m_result.scale, columnsWidth);
        m_height = printable.height() / m_result.scale;

        // Fields whose totals some column or text shows.
        auto need = [&](const FieldRef &f) {
            const int i = d.indexOf(f);
            if (i >= 0 && !m_numeric.contains(i))
                m_numeric << i;
        };
        for (const ColumnDef &col : t.columns)
            if (col.total != Aggregate::None)
                need(col.field);
        auto needText = [&](const TextDef &text) {
            for (const TextPart &p : text.parts)
                if (p.kind == TextPart::Kind::Aggregate)
                    need(p.field);
        };
        auto needLines = [&](const QList<LineDef> &lines) {
            for (const LineDef &l : lines) {
                needText(l.left);
                needText(l.center);
                needText(l.right);
            }
        };
        for (const GroupDef &g : t.groups) {
            needLines(g.header);
            needLines(g.footer);
        }
        for (const auto *lines : {&t.reportHeader, &t.pageHeader, &t.pageFooter, &t.reportFooter})
            needLines(*lines);
    }

    ReportLayoutResult run()
    {
        m_footerHeight = 0;
        for (const LineDef &l : t.pageFooter)
            m_footerHeight += lineBandHeight(l);
        startPage();

        const int groups = t.groups.size();
        QVector<int> groupField;
        for (const GroupDef &g : t.groups)
            groupField << d.indexOf(g.field);
        QVector<Acc> groupAcc(groups, Acc(d.fields.size()));
        Acc grand(d.fields.size());
        const QVariantList *prev = nullptr;
        int detailNo = 0;

        for (const QVariantList &row : d.rows) {
            m_pageRow = &row;
            int changed = groups;
            if (!prev) {
                changed = 0;
            } else {
                for (int g = 0; g < groups; ++g)
                    if (!sameGroup((*prev)[groupField[g]], row[groupField[g]])) {
                        changed = g;
                        break;
                    }
            }
            if (prev)
                for (int g = groups - 1; g >= changed; --g)
                    placeLines(t.groups[g].footer, Scope{prev, &groupAcc[g]});
            for (int g = changed; g < groups; ++g) {
                if (t.groups[g].newPage && prev && m_bodyUsed)
                    newPage();
                groupAcc[g] = Acc(d.fields.size());
                // A little air between one group and the next.
                placeLines(t.groups[g].header, Scope{&row, nullptr}, detailHeight(), prev ? kGroupGap : 0);
            }
            if (t.details)
                place(detailBand(row, detailNo++));
            for (Acc &a : groupAcc)
                a.add(row, m_numeric);
            grand.add(row, m_numeric);
            prev = &row;
        }
        if (prev)
            for (int g = groups - 1; g >= 0; --g)
                placeLines(t.groups[g].footer, Scope{prev, &groupAcc[g]});
        m_grand = &grand;
        m_last = prev;
        // A report without rows says so where the template has words for it.
        const QList<LineDef> &footer = d.rows.isEmpty() && !t.noRows.isEmpty() ? t.noRows : t.reportFooter;
        if (!footer.isEmpty()) {
            Band b;
            for (const LineDef &l : footer)
                b.height += lineBandHeight(l);
            const Scope s{prev, &grand};
            b.draw = [this, s, &footer](double y, int page, QVector<LayoutItem> &items) {
                for (const LineDef &l : footer)
                    y += drawLine(l, s, y, page, items);
            };
            place(b);
        }
        finishPage();
        return std::move(m_result);
    }

private:
    int styleOf(const QString &name)
    {
        auto it = m_styleIndex.constFind(name);
        if (it != m_styleIndex.constEnd())
            return *it;
        m_result.styles << t.style(name);
        m_styleIndex.insert(name, m_result.styles.size() - 1);
        return m_result.styles.size() - 1;
    }

    static bool sameGroup(const QVariant &a, const QVariant &b)
    {
        if (db::isNull(a) || db::isNull(b))
            return db::isNull(a) == db::isNull(b);
        return db::readText(a).compare(db::readText(b), Qt::CaseInsensitive) == 0;
    }

    double detailHeight() const { return t.details ? m_measure->lineHeight(0) + 2 * kRowPad : 0; }

    double lineBandHeight(const LineDef &l) const
    {
        return m_measure->lineHeight(m_styleIndex.value(l.style)) + (l.ruleAbove ? kRuleGap : 0) + (l.ruleBelow ? kRuleGap : 0);
    }

    // --- texts ---------------------------------------------------------------

    const ValueFormat *formatOf(const TextPart &p) const
    {
        if (p.format)
            return &*p.format;
        const ColumnDef *col = t.column(p.field);
        return col ? &col->format : nullptr;
    }

    QString resolve(const TextDef &def, const Scope &s, int page) const
    {
        QString out;
        for (const TextPart &p : def.parts) {
            switch (p.kind) {
            case TextPart::Kind::Literal:
                out += p.literal;
                break;
            case TextPart::Kind::Field: {
                const int i = d.indexOf(p.field);
                if (s.row && i >= 0) {
                    const ValueFormat *f = formatOf(p);
                    out += clean(f ? f->format((*s.row)[i]) : db::readText((*s.row)[i]));
                }
                break;
            }
            case TextPart::Kind::Formula:
                out += clean(c.formulas.value(p.literal.toUpper(), t.formulaDefault(p.literal)));
                break;
            case TextPart::Kind::Page:
                out += QString::number(page);
                break;
            case TextPart::Kind::Pages:
                out += pagesMark();
                break;
            case TextPart::Kind::PrintDate:
                out += p.format ? p.format->format(c.printedAt) : c.printedAt.date().toString(QStringLiteral("MM/dd/yyyy"));
                break;
            case TextPart::Kind::PrintTime:
                out += p.format ? p.format->format(c.printedAt) : c.printedAt.time().toString(QStringLiteral("h:mm AP"));
                break;
            case TextPart::Kind::Title:
                out += c.title;
                break;
            case TextPart::Kind::Count: {
                const qint64 n = s.acc ? s.acc->records : 0;
                out += p.format ? p.format->format(n) : QString::number(n);
                break;
            }
            case TextPart::Kind::Aggregate: {
                const Acc empty(d.fields.size());
                const QVariant v = (s.acc ? s.acc : &empty)->value(p.aggregate, d.indexOf(p.field));
                const ValueFormat *f = p.aggregate == Aggregate::Count ? nullptr : formatOf(p);
                out += f ? f->format(v) : db::readText(v);
                break;
            }
            }
        }
        return out;
    }

    static QString clean(QString s)
    {
        s.remove(pagesMark());
        return s;
    }

    // --- drawing -------------------------------------------------------------

    void text(QVector<LayoutItem> &items, int style, const QRectF &r, const QString &s, Qt::Alignment align) const
    {
        if (s.isEmpty() || r.width() <= 0)
            return;
        LayoutItem it;
        it.kind = LayoutItem::Kind::Text;
        it.rect = r;
        it.text = s.contains(pagesMark()) ? s : m_measure->elide(style, s, r.width());
        it.style = style;
        it.align = align;
        items << it;
    }

    void rule(QVector<LayoutItem> &items, double y) const
    {
        LayoutItem it;
        it.kind = LayoutItem::Kind::Rule;
        it.rect = QRectF(0, y, m_width, 0);
        items << it;
    }

    QRectF cellRect(int col, double y, double h) const
    {
        const double pad = t.cellPadding;
        return QRectF(m_colX[col] + pad, y, t.columns[col].width - 2 * pad, h);
    }

    // Draws one line of a header, footer or totals; returns its height.
    double drawLine(const LineDef &l, const Scope &s, double y, int page, QVector<LayoutItem> &items) const
    {
        const int style = m_styleIndex.value(l.style);
        const double lh = m_measure->lineHeight(style);
        const double top = y;
        if (l.ruleAbove) {
            rule(items, y + kRuleGap / 2);
            y += kRuleGap;
        }
        const QString left = resolve(l.left, s, page);
        const QString center = resolve(l.center, s, page);
        const QString right = resolve(l.right, s, page);
        double leftLimit = m_width;
        if (l.totals) {
            for (int i = 0; i < t.columns.size(); ++i) {
                const ColumnDef &col = t.columns[i];
                if (col.total == Aggregate::None)
                    continue;
                leftLimit = qMin(leftLimit, m_colX[i]);
                const QVariant v = s.acc ? s.acc->value(col.total, m_colField[i]) : QVariant();
                static const ValueFormat whole = ValueFormat::parse(QStringLiteral("integer"));
                const QString txt = col.total == Aggregate::Count ? whole.format(v) : col.format.format(v);
                text(items, style, cellRect(i, y, lh), txt, col.align);
            }
        }
        // The centre text keeps the middle; left and right share what is
        // left. A right text gets room for a page count filled in later.
        const double gap = 6;
        const double centerW = center.isEmpty() ? 0 : m_measure->width(style, center);
        double leftRoom = center.isEmpty() ? m_width : (m_width - centerW) / 2 - gap;
        double rightRoom = leftRoom;
        if (!right.isEmpty() && center.isEmpty()) {
            rightRoom = qMin(m_measure->width(style, right) + m_measure->width(style, QStringLiteral("0000")), m_width / 2);
            if (!left.isEmpty())
                leftRoom = m_width - rightRoom - gap;
        }
        text(items, style, QRectF(0, y, qMin(leftRoom, leftLimit), lh), left, Qt::AlignLeft);
        text(items, style, QRectF(0, y, m_width, lh), center, Qt::AlignHCenter);
        text(items, style, QRectF(m_width - rightRoom, y, rightRoom, lh), right, Qt::AlignRight);
        y += lh;
        if (l.ruleBelow) {
            rule(items, y + kRuleGap / 2);
            y += kRuleGap;
        }
        return y - top;
    }

    Band detailBand(const QVariantList &row, int n) const
    {
        Band b;
        const double lh = m_measure->lineHeight(0);
        QVector<QStringList> cells;
        int lines = 1;
        for (int i = 0; i < t.columns.size(); ++i) {
            const ColumnDef &col = t.columns[i];
            const int f = m_colField[i];
            const QString s = clean(col.format.format(f >= 0 ? row[f] : QVariant()));
            QStringList parts;
            if (col.wrap)
                parts = m_measure->wrap(0, s, col.width - 2 * t.cellPadding);
            else
                parts << s;
            lines = qMax(lines, int(parts.size()));
            cells << parts;
        }
        b.height = lines * lh + 2 * kRowPad;
        const bool stripe = t.stripe.isValid() && (n % 2 == 1);
        b.draw = [this, cells = std::move(cells), lh, stripe, h = b.height](double y, int, QVector<LayoutItem> &items) {
            if (stripe) {
                LayoutItem f;
                f.kind = LayoutItem::Kind::Fill;
                f.rect = QRectF(0, y, m_width, h);
                f.color = t.stripe;
                items << f;
            }
            for (int i = 0; i < cells.size(); ++i)
                for (int k = 0; k < cells[i].size(); ++k)
                    text(items, 0, cellRect(i, y + kRowPad + k * lh, lh), cells[i][k], t.columns[i].align);
        };
        return b;
    }

    void placeLines(const QList<LineDef> &lines, const Scope &s, double keepWithNext = 0, double gapAbove = 0)
    {
        if (lines.isEmpty())
            return;
        Band b;
        b.height = gapAbove;
        for (const LineDef &l : lines)
            b.height += lineBandHeight(l);
        b.draw = [this, &lines, s, gapAbove](double y, int page, QVector<LayoutItem> &items) {
            y += gapAbove;
            for (const LineDef &l : lines)
                y += drawLine(l, s, y, page, items);
        };
        place(b, keepWithNext);
    }

    // --- pages ---------------------------------------------------------------

    int pageNo() const { return m_result.pages.size(); }
    QVector<LayoutItem> &items() { return m_result.pages.last().items; }

    void startPage()
    {
        m_result.pages.append(LayoutPage());
        m_y = 0;
        // Page headers show the row the page begins with.
        const Scope first{m_pageRow ? m_pageRow : (d.rows.isEmpty() ? nullptr : &d.rows.first()), nullptr};
        if (pageNo() == 1)
            for (const LineDef &l : t.reportHeader)
                m_y += drawLine(l, first, m_y, pageNo(), items());
        for (const LineDef &l : t.pageHeader)
            m_y += drawLine(l, first, m_y, pageNo(), items());
        if (t.columnHeadings && !t.columns.isEmpty()) {
            const int hs = 1;
            const double lh = m_measure->lineHeight(hs);
            m_y += kRuleGap;
            for (int i = 0; i < t.columns.size(); ++i)
                text(items(), hs, cellRect(i, m_y, lh), t.columns[i].heading, t.columns[i].align);
            m_y += lh;
            rule(items(), m_y + kRuleGap / 2);
            m_y += kRuleGap;
        }
        m_bodyTop = m_y;
        m_bodyUsed = false;
    }

    void finishPage()
    {
        double y = m_height - m_footerHeight;
        const Scope s{m_last, m_grand};
        for (const LineDef &l : t.pageFooter)
            y += drawLine(l, s, y, pageNo(), items());
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    void place(const Band &b, double keepWithNext = 0)
    {
        const double bottom = m_height - m_footerHeight;
        if (m_bodyUsed && m_y + b.height + keepWithNext > bottom)
            newPage();
        b.draw(m_y, pageNo(), items());
        m_y += b.height;
        m_bodyUsed = true;
    }

    const ReportContent &c;
    const ReportTemplate &t;
    const ReportData &d;
    ReportLayoutResult m_result;
    QHash<QString, int> m_styleIndex;
    std::unique_ptr<Measure> m_measure;
    QVector<double> m_colX;
    QVector<int> m_colField;
    QVector<int> m_numeric;
    double m_width = 0, m_height = 0;
    double m_y = 0, m_bodyTop = 0, m_footerHeight = 0;
    bool m_bodyUsed = false;
    const Acc *m_grand = nullptr;
    const QVariantList *m_last = nullptr;
    const QVariantList *m_pageRow = nullptr;
};

} // namespace

QChar pagesMark()
{
    return QChar(0xE000);
}

QFont reportFont(const QString &family, const StyleDef &style, double scale)
{
    QFont f(family);
    f.setPointSizeF(style.size * scale);
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

ReportLayoutResult layoutReport(const ReportContent &content, const QSizeF &printable)
{
    return Layouter(content, printable).run();
}

} // namespace dk::report
