/*
 * Builds the pieces of a report's pages from its template and data. The constructor does all the
 * work that needs a pass over the rows: it collects the styles, maps columns to data fields, finds
 * which fields some total reads and to how many decimals, records where each row starts groups,
 * and sizes the columns to the printable width. The const methods then lay out header and footer
 * lines, column headings and detail rows as items placed from a block's top. walkGroups replays
 * the rows with running group and grand totals, both for column sizing and for the caller.
 */
#include "LayoutComposer.h"

#include "platform/db/Values.h"

#include <algorithm>

namespace dk::report {

namespace {

constexpr double kRuleGap = 3.0;   // room a rule takes above or below a line
constexpr double kRowPad = 1.0;    // above and below each detail row
// Appended to the first line of a group header that is continued from the page before.
const QString kContinued = QStringLiteral(" (continued)");

// A null value only matches another null; other values compare as text, ignoring case, so "north"
// and "North" stay in one group.
bool sameGroup(const QVariant &a, const QVariant &b)
{
    if (db::isNull(a) || db::isNull(b))
        return db::isNull(a) == db::isNull(b);
    return db::readText(a).compare(db::readText(b), Qt::CaseInsensitive) == 0;
}

} // namespace

LayoutComposer::LayoutComposer(const ReportContent &content, const QSizeF &printable)
    : c(content), t(content.tmpl), d(content.data), m_text(content)
{
    styleOf(QStringLiteral("normal"));    // style 0: the detail rows
    styleOf(QStringLiteral("heading"));   // style 1: the column headings
    // Every style a line names gets an index after the two above, in order of first use.
    for (const QList<LineDef> *lines : allLines())
        for (const LineDef &l : *lines)
            styleOf(l.style);
    // TextMeasure is built from the finished list, so all styles must be collected before this
    // line.
    m_measure = std::make_unique<TextMeasure>(t.fontFamily, m_styles);

    // A field the data lacks gives a negative index, and cellText then formats an empty QVariant.
    for (const ColumnDef &col : t.columns)
        m_field << d.indexOf(col.field);

    // Fields whose totals some column or text shows. A total adds the rows
    // as the column that totals the field shows them, else as the text
    // that shows the total does.
    m_places.fill(-1, d.fields.size());
    // Each field is recorded once. The first format that shows it sets its decimals, and since the
    // columns are walked first, a column's format wins over a text's. A Count passes no format, so
    // it sets none.
    auto need = [&](const FieldRef &f, const ValueFormat *shownBy) {
        const int i = d.indexOf(f);
        if (i < 0)
            return;
        if (!m_totalled.contains(i))
            m_totalled << i;
        if (m_places[i] < 0 && shownBy)
            m_places[i] = shownBy->shownPlaces();
    };
    for (const ColumnDef &col : t.columns)
        if (col.total != Aggregate::None)
            need(col.field, &col.format);
    auto needLines = [&](const QList<LineDef> &lines) {
        for (const LineDef &l : lines)
            for (const TextDef *text : {&l.left, &l.center, &l.right})
                for (const TextPart &p : text->parts)
                    if (p.kind == TextPart::Kind::Aggregate)
                        need(p.field, p.aggregate == Aggregate::Count ? nullptr : m_text.formatOf(p));
    };
    for (const QList<LineDef> *lines : allLines())
        needLines(*lines);

    // Where each row starts groups.
    QVector<int> groupField;
    for (const GroupDef &g : t.groups)
        groupField << d.indexOf(g.field);
    m_groupStart.reserve(d.rows.size());
    for (int r = 0; r < d.rows.size(); ++r) {
        // With groups Region then City: a row whose City alone differs from the row before starts
        // group 1; one whose Region differs starts 0; an unchanged row gets 2, the group count,
        // and starts none.
        int start = r == 0 ? 0 : int(groupField.size());
        for (int g = 0; r > 0 && g < groupField.size(); ++g)
            if (!sameGroup(d.rows[r - 1][groupField[g]], d.rows[r][groupField[g]])) {
                start = g;
                break;
            }
        m_groupStart << start;
    }

    sizeColumns(printable);
}

// Returns the existing index for a name, else appends the template's style for it and returns the
// new last index.
int LayoutComposer::styleOf(const QString &name)
{
    auto it = m_styleIndex.constFind(name);
    if (it != m_styleIndex.constEnd())
        return *it;
    m_styles << t.style(name);
    m_styleIndex.insert(name, m_styles.size() - 1);
    return m_styles.size() - 1;
}

QString LayoutComposer::cellText(int row, int column) const
{
    const int f = m_field[column];
    QString s = TextResolver::clean(t.columns[column].format.format(f >= 0 ? d.rows[row][f] : QVariant()));
    // Only wrapping columns keep line breaks; in the others, breaks and tabs become spaces, so the
    // value stays on one line.
    if (!t.columns[column].wrap)
        for (QChar &ch : s)
            if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QLatin1Char('\t'))
                ch = QLatin1Char(' ');
    return s;
}

double LayoutComposer::measured(int style, const QString &s) const
{
    // Page number marks are measured as "0000", which leaves room for numbers of up to four
    // digits.
    if (!s.contains(pageMark()) && !s.contains(pagesMark()))
        return m_measure->width(style, s);
    // Room for the numbers the marks stand for.
    QString numbered = s;
    numbered.replace(pageMark(), QStringLiteral("0000")).replace(pagesMark(), QStringLiteral("0000"));
    return m_measure->width(style, numbered);
}

QList<const QList<LineDef> *> LayoutComposer::allLines() const
{
    // Report header, page header, page footer, report footer and the no-rows lines, then each
    // group's header and footer in group order.
    QList<const QList<LineDef> *> out{&t.reportHeader, &t.pageHeader, &t.pageFooter, &t.reportFooter, &t.noRows};
    for (const GroupDef &g : t.groups)
        out << &g.header << &g.footer;
    return out;
}

double LayoutComposer::headingWidth(int column, bool whole) const
{
    QVector<int> styles;
    // A heading is measured in style 1 when the template shows column headings, and in the style
    // of every line that shows headings; the widest result counts.
    if (t.columnHeadings)
        styles << 1;
    for (const QList<LineDef> *lines : allLines())
        for (const LineDef &l : *lines)
            if (l.headings)
                styles << m_styleIndex.value(l.style);
    const QString &h = t.columns[column].heading;
    double w = 0;
    for (int style : styles)
        w = qMax(w, whole ? m_measure->width(style, h) : m_measure->widestWord(style, h));
    return w;
}

ReportTotals LayoutComposer::walkGroups(const std::function<void(int group, int lastRow, const ReportTotals &totals)> &ended,
                                        const std::function<void(int row)> &row) const
{
    const int groups = t.groups.size();
    const ReportTotals none(d.fields.size(), m_places);
    QVector<ReportTotals> groupTotals(groups, none);
    ReportTotals grand = none;
    // For each row: close the groups from its start inward, innermost first (never before the
    // first row); reset their totals; hand the row over; then add it to every open group and to
    // the grand total.
    for (int r = 0; r < d.rows.size(); ++r) {
        const int start = m_groupStart[r];
        // With three groups and a row that starts group 1, ended runs for group 2, then group 1,
        // both with the previous row as their last.
        for (int g = groups - 1; r > 0 && g >= start; --g)
            ended(g, r - 1, groupTotals[g]);
        for (int g = start; g < groups; ++g)
            groupTotals[g] = none;
        row(r);
        for (ReportTotals &a : groupTotals)
            a.add(d.rows[r], m_totalled);
        grand.add(d.rows[r], m_totalled);
    }
    // After the last row every group is still open, so all of them close; with no rows, none do.
    for (int g = groups - 1; g >= 0 && !d.rows.isEmpty(); --g)
        ended(g, int(d.rows.size()) - 1, groupTotals[g]);
    return grand;
}

// Widens the columns that do not wrap to their widest value, and the
// columns with totals to their widest total (of a group or the report).
void LayoutComposer::fitValuesAndTotals(QVector<double> &need) const
{
    const int n = t.columns.size();
    QVector<int> plain;
    for (int i = 0; i < n; ++i)
        if (!t.columns[i].wrap)
            plain << i;
    // A line that shows totals measures every totalled column's total in that line's own style.
    auto fitTotals = [&](const QList<LineDef> &lines, const ReportTotals &tot) {
        for (const LineDef &l : lines)
            if (l.totals)
                for (int i = 0; i < n; ++i)
                    if (t.columns[i].total != Aggregate::None)
                        need[i] = qMax(need[i], m_measure->width(m_styleIndex.value(l.style),
                                                                 m_text.totalText(i, m_field[i], TextScope{nullptr, &tot})));
    };
    // Group footers are measured with each group's totals as it closes; detail values count only
    // when details are shown, and are measured in style 0.
    const ReportTotals grand = walkGroups([&](int g, int, const ReportTotals &tot) { fitTotals(t.groups[g].footer, tot); },
                                          [&](int r) {
                                              if (t.details)
                                                  for (int i : plain)
                                                      need[i] = qMax(need[i], m_measure->width(0, cellText(r, i)));
                                          });
    // The report and page footers both show the grand totals.
    fitTotals(t.reportFooter, grand);
    fitTotals(t.pageFooter, grand);
}

void LayoutComposer::sizeColumns(const QSizeF &printable)
{
    const int n = t.columns.size();

    // Columns stand one em of their largest type apart (at least the
    // template's padding on either side); a column's width in the template
    // is its share of the line, its gap included, and the outer edges keep
    // the template's padding.
    double em = qMax(m_measure->size(0), t.columnHeadings ? m_measure->size(1) : 0.0);
    for (const QList<LineDef> *lines : allLines())
        for (const LineDef &l : *lines)
            if (l.totals || l.headings)
                em = qMax(em, m_measure->size(m_styleIndex.value(l.style)));
    m_gap = qMax(2 * t.cellPadding, em);
    // With 3 columns, a padding of 2 and a gap of 10, columns 0 and 2 lose 2 + 5 = 7 to their
    // edges and column 1 loses 10.
    auto inset = [&](int i) { return (i == 0 ? t.cellPadding : m_gap / 2) + (i == n - 1 ? t.cellPadding : m_gap / 2); };
    QVector<double> need(n);
    for (int i = 0; i < n; ++i)
        need[i] = qMax(t.columns[i].width - inset(i), headingWidth(i, false));   // a heading word is never broken
    fitValuesAndTotals(need);

    // Room the page has to spare sets headings on one line, the nearest
    // to fitting first; the others wrap.
    double spare = printable.width();
    for (int i = 0; i < n; ++i)
        spare -= need[i] + inset(i);
    QVector<QPair<double, int>> wrapped;
    // spare does not change in this loop, so either every column is checked or, with no room to
    // spare, none is.
    for (int i = 0; i < n && spare > 0; ++i) {
        const double whole = headingWidth(i, true);
        if (whole > need[i])
            wrapped << qMakePair(whole - need[i], i);
    }
    // Sorted by shortfall, smallest first. With 30 to spare and shortfalls of 10 and 25, the first
    // heading gets its 10, and the loop stops because 25 is more than the 20 left.
    std::sort(wrapped.begin(), wrapped.end());
    for (const auto &[missing, i] : wrapped) {
        if (missing > spare)
            break;
        need[i] += missing;
        spare -= missing;
    }

    double x = 0;
    // The columns are placed left to right, each after its half gap (or the padding at the left
    // edge). Headings are wrapped in style 1 to the final widths.
    for (int i = 0; i < n; ++i) {
        x += i == 0 ? t.cellPadding : m_gap / 2;
        m_colX << x;
        m_colW << need[i];
        m_headingLines << m_measure->wrap(1, t.columns[i].heading, need[i]);
        x += need[i] + (i == n - 1 ? t.cellPadding : m_gap / 2);
    }
    // Columns wider than the page shrink the whole layout: 800 points of columns on a 600-point
    // page give a scale of 0.75.
    if (x > printable.width() && x > 0)
        m_scale = printable.width() / x;
    // Width and height are in unscaled layout points, so the scaled page is filled: 600 / 0.75 =
    // 800, and the width is never less than the columns' total.
    m_width = qMax(printable.width() / m_scale, x);
    m_height = printable.height() / m_scale;
}

// --- drawing -------------------------------------------------------------------

void LayoutComposer::text(QVector<LayoutItem> &items, int style, const QRectF &r, const QString &s, Qt::Alignment align) const
{
    // Empty text adds no item, so the caller need not check for it.
    if (s.isEmpty())
        return;
    LayoutItem it;
    it.kind = LayoutItem::Kind::Text;
    it.rect = r;
    it.text = s;
    it.textWidth = measured(style, s);
    it.style = style;
    it.align = align;
    items << it;
}

void LayoutComposer::rule(QVector<LayoutItem> &items, double y) const
{
    LayoutItem it;
    it.kind = LayoutItem::Kind::Rule;
    // A rule spans the full layout width with no height.
    it.rect = QRectF(0, y, m_width, 0);
    items << it;
}

QRectF LayoutComposer::cellRect(int column, double y, double h) const
{
    return QRectF(m_colX[column], y, m_colW[column], h);
}

LayoutBlock LayoutComposer::lines(const QList<LineDef> &lines, const TextScope &s, bool continued, double gapAbove) const
{
    LayoutBlock b;
    double y = gapAbove;
    // Only the first line carries the continued mark; y adds up each line's height, rules
    // included.
    for (int i = 0; i < lines.size(); ++i)
        y += line(lines[i], s, continued && i == 0 ? kContinued : QString(), y, b.items);
    b.height = y;
    return b;
}

// One line of a header, footer or totals: its left, centre and right texts,
// and the column totals or headings under their columns. Returns its height.
double LayoutComposer::line(const LineDef &l, const TextScope &s, const QString &suffix, double y, QVector<LayoutItem> &items) const
{
    // Every style a line names was indexed in the constructor, so this lookup finds it.
    const int style = m_styleIndex.value(l.style);
    const double lh = m_measure->lineHeight(style);
    const double top = y;
    if (l.ruleAbove) {
        rule(items, y + kRuleGap / 2);
        y += kRuleGap;
    }
    QString left = m_text.resolve(l.left, s);
    QString center = m_text.resolve(l.center, s);
    QString right = m_text.resolve(l.right, s);
    if (!suffix.isEmpty()) {
        // The mark goes on the left text if there is one, or if all three are empty; otherwise on
        // the centre, otherwise on the right.
        QString &marked = !left.isEmpty() || (center.isEmpty() && right.isEmpty()) ? left : !center.isEmpty() ? center : right;
        marked = (marked + suffix).trimmed();
    }

    // The column texts of the line: its scope's totals, or the headings.
    const int n = t.columns.size();
    QVector<QStringList> cols(n);
    // firstColumn ends as the leftmost x of any column text on the line, or the page width when
    // there is none.
    double firstColumn = m_width;
    for (int i = 0; i < n; ++i) {
        if (l.totals && t.columns[i].total != Aggregate::None)
            cols[i] = QStringList{m_text.totalText(i, m_field[i], s)};
        else if (l.headings && !t.columns[i].heading.isEmpty())
            cols[i] = m_measure->wrap(style, t.columns[i].heading, m_colW[i]);
        if (!cols[i].isEmpty())
            firstColumn = qMin(firstColumn, m_colX[i]);
    }

    // The texts of a line stay one em apart; the centre keeps the middle.
    const double em = m_measure->size(style);
    const double w = m_width;
    double centerWidth = 0, leftRoom = w, rightRoom = 0;
    if (!center.isEmpty()) {
        // Beside left or right texts, the centre leaves a fifth of the page plus an em on each
        // side. With w 500 and em 10: sides 110, centre at most 280, and each side gets (500 −
        // 280) / 2 − 10 = 100.
        const double sides = left.isEmpty() && right.isEmpty() ? 0 : w / 5 + em;
        centerWidth = qMin(measured(style, center), w - 2 * sides);
        leftRoom = rightRoom = (w - centerWidth) / 2 - em;
    } else if (!right.isEmpty()) {
        // The right text gets its own width when the left text leaves room for it, and never less
        // than half the page; the left text gets the rest, less an em.
        rightRoom = qMin(measured(style, right), qMax(w / 2, w - measured(style, left) - em));
        leftRoom = w - rightRoom - em;
    }
    // A left text that cannot stand before the first column text goes above it.
    int below = 0;
    // If the left text's widest word fits before the first column text (with a gap), the left text
    // is narrowed to end there; otherwise the column texts start below all of its lines.
    if (firstColumn < m_width && !left.isEmpty()) {
        if (firstColumn - m_gap >= m_measure->widestWord(style, left))
            leftRoom = qMin(leftRoom, firstColumn - m_gap);
        else
            below = -1;
    }
    // A text wraps onto a third of the page at most: a longer one ends there in an ellipsis.
    const int most = qMax(1, int(m_height / 3 / lh));
    const QStringList L = left.isEmpty() ? QStringList() : m_measure->wrap(style, left, leftRoom, most);
    const QStringList C = center.isEmpty() ? QStringList() : m_measure->wrap(style, center, centerWidth, most);
    const QStringList R = right.isEmpty() ? QStringList() : m_measure->wrap(style, right, rightRoom, most);
    if (below < 0)
        below = int(L.size());
    int colLines = 0;
    for (const QStringList &col : cols)
        colLines = qMax(colLines, int(col.size()));
    // The line is as tall as its tallest part, where the column texts count from `below`.
    const int count = qMax(qMax(int(L.size()), below + colLines), qMax(int(C.size()), int(R.size())));

    for (int k = 0; k < L.size(); ++k)
        text(items, style, QRectF(0, y + k * lh, leftRoom, lh), L[k], Qt::AlignLeft);
    for (int k = 0; k < C.size(); ++k)
        text(items, style, QRectF((w - centerWidth) / 2, y + k * lh, centerWidth, lh), C[k], Qt::AlignHCenter);
    for (int k = 0; k < R.size(); ++k)
        text(items, style, QRectF(w - rightRoom, y + k * lh, rightRoom, lh), R[k], Qt::AlignRight);
    // Headings of fewer lines stand on the last line.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < cols[i].size(); ++k)
            text(items, style, cellRect(i, y + (below + colLines - cols[i].size() + k) * lh, lh), cols[i][k], t.columns[i].align);
    // An empty line still takes one line's height.
    y += qMax(1, count) * lh;
    if (l.ruleBelow) {
        rule(items, y + kRuleGap / 2);
        y += kRuleGap;
    }
    return y - top;
}

LayoutBlock LayoutComposer::columnHeadings() const
{
    LayoutBlock b;
    if (!t.columnHeadings || t.columns.isEmpty())
        return b;
    // Style 1 is the heading style that the constructor indexed second.
    const int hs = 1;
    const double lh = m_measure->lineHeight(hs);
    int lines = 1;
    for (const QStringList &h : m_headingLines)
        lines = qMax(lines, int(h.size()));
    // A rule gap is left above the headings; the rule drawn below them closes the block.
    double y = kRuleGap;
    for (int i = 0; i < m_headingLines.size(); ++i) {
        const QStringList &h = m_headingLines[i];
        for (int k = 0; k < h.size(); ++k)
            text(b.items, hs, cellRect(i, y + (lines - h.size() + k) * lh, lh), h[k], t.columns[i].align);
    }
    y += lines * lh;
    rule(b.items, y + kRuleGap / 2);
    b.height = y + kRuleGap;
    return b;
}

double LayoutComposer::rowHeight(int row) const
{
    int lines = 1;
    for (int i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].wrap)
            lines = qMax(lines, int(m_measure->wrap(0, cellText(row, i), m_colW[i]).size()));
    return lines * m_measure->lineHeight(0) + 2 * kRowPad;
}

void LayoutComposer::addRow(int row, double top, QVector<LayoutItem> &items) const
{
    const double lh = m_measure->lineHeight(0);
    for (int i = 0; i < t.columns.size(); ++i) {
        const QString s = cellText(row, i);
        if (!t.columns[i].wrap) {
            // A non-wrapping cell is one line, placed below the row's top padding.
            text(items, 0, cellRect(i, top + kRowPad, lh), s, t.columns[i].align);
            continue;
        }
        // Wrapped to the same width that rowHeight used, so the lines fit the height it gave the
        // row.
        const QStringList lines = m_measure->wrap(0, s, m_colW[i]);
        for (int k = 0; k < lines.size(); ++k)
            text(items, 0, cellRect(i, top + kRowPad + k * lh, lh), lines[k], t.columns[i].align);
    }
}

} // namespace dk::report
