/*
 * Reads a report's figures back from its PDF words and checks each total against the rows printed
 * above it. printedFigure turns one word into cents, minutes or a whole number, or nothing.
 * checkPrintedTotals walks the lines once and sorts each into a row, a group total or a grand
 * total by the rule's patterns. It hands each total line, with the rows it covers, to checkTotal.
 * checkTotal matches each figure of the total with row figures of the same kind in its column, or
 * at a fixed place for a labelled total, and adds counts and mismatches to the shared TotalsFound.
 */
#include "PrintedTotals.h"

#include <cmath>

namespace dk::test {

std::optional<PrintedFigure> printedFigure(const QString &word)
{
    // A sign may stand before or after the dollar sign, and the cents are required: "-$1,234.56"
    // gives -123456 and "612.63" gives 61263.
    static const QRegularExpression money(QStringLiteral("^(-)?\\$?(-)?(\\d{1,3}(?:,\\d{3})*|\\d+)\\.(\\d\\d)$"));
    // Any number of hour digits and minutes from 00 to 59: "001:30" gives 90.
    static const QRegularExpression minutes(QStringLiteral("^(-)?(\\d+):([0-5]\\d)$"));
    // Plain digits, or digits grouped by commas: "1,800" gives 1800. The three patterns need a
    // dot, a colon or neither, so one word matches at most one of them.
    static const QRegularExpression whole(QStringLiteral("^(-)?(\\d{1,3}(?:,\\d{3})+|\\d+)$"));
    if (const auto m = money.match(word); m.hasMatch()) {
        // Commas are removed before the conversion: "1,234.56" becomes 1234 × 100 + 56.
        const qint64 cents = QString(m.captured(3)).remove(QLatin1Char(',')).toLongLong() * 100 + m.captured(4).toLongLong();
        const bool negative = !m.captured(1).isEmpty() || !m.captured(2).isEmpty();
        return PrintedFigure{PrintedFigure::Kind::Money, negative ? -cents : cents};
    }
    if (const auto m = minutes.match(word); m.hasMatch()) {
        const qint64 v = m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong();
        // The sign covers hours and minutes together: "-01:30" gives -90.
        return PrintedFigure{PrintedFigure::Kind::Minutes, m.captured(1).isEmpty() ? v : -v};
    }
    if (const auto m = whole.match(word); m.hasMatch()) {
        const qint64 v = QString(m.captured(2)).remove(QLatin1Char(',')).toLongLong();
        return PrintedFigure{PrintedFigure::Kind::Whole, m.captured(1).isEmpty() ? v : -v};
    }
    return std::nullopt;
}

namespace {

// Writes a figure back out for the problem messages, with money shown without a dollar sign or
// commas: 123456 cents shows as 1234.56.
QString shown(const PrintedFigure &f)
{
    switch (f.kind) {
    case PrintedFigure::Kind::Money:
        return QStringLiteral("%1%2.%3").arg(f.value < 0 ? QStringLiteral("-") : QString()).arg(std::abs(f.value) / 100)
            .arg(std::abs(f.value) % 100, 2, 10, QLatin1Char('0'));
    case PrintedFigure::Kind::Minutes:
        return QStringLiteral("%1:%2").arg(f.value / 60).arg(std::abs(f.value) % 60, 2, 10, QLatin1Char('0'));
    case PrintedFigure::Kind::Whole:
        return QString::number(f.value);
    }
    return {};
}

QString textOf(const QList<PdfWord> &line)
{
    QStringList out;
    for (const PdfWord &w : line)
        out << w.text;
    return out.join(QLatin1Char(' '));
}

QString where(const QList<PdfWord> &line)
{
    // The words count pages from zero and the message counts from one; the line must hold at least
    // one word.
    return QStringLiteral("page %1, \"%2\"").arg(line.first().page + 1).arg(textOf(line));
}

// Compares one total line with the rows it totals.
void checkTotal(const QList<PdfWord> &total, const QList<const QList<PdfWord> *> &rows, const TotalsRule &rule, TotalsFound &found)
{
    // Every word that reads as a figure is checked on its own, so one total line can check several
    // columns.
    for (int i = 0; i < total.size(); ++i) {
        const PdfWord &w = total[i];
        const auto figure = printedFigure(w.text);
        if (!figure)
            continue;
        // A labelled total: the figure after its label.
        const TotalsRule::Labelled *label = nullptr;
        // A figure is labelled when the word right before it is one of the rule's labels.
        for (const TotalsRule::Labelled &l : rule.labelled)
            if (i > 0 && total[i - 1].text == l.label)
                label = &l;
        qint64 sum = 0;
        int seen = 0;
        for (const QList<PdfWord> *r : rows) {
            if (label) {
                // rowWordFromEnd counts back from the row's end: with -1 and a row of five words,
                // this reads word 4, the last one.
                const int at = int(r->size()) + label->rowWordFromEnd;
                // A row too short to have that place adds nothing and is not counted.
                const auto f = at >= 0 && at < r->size() ? printedFigure(r->at(at).text) : std::nullopt;
                // Only figures of the total's kind are added, so a time standing in the same place
                // never adds to money.
                if (f && f->kind == figure->kind) {
                    sum += f->value;
                    ++seen;
                }
                continue;
            }
            for (const PdfWord &rw : *r) {
                // A row's figure belongs to this column when its right edge lies within one point
                // of the total's right edge.
                if (std::abs(rw.box.right() - w.box.right()) > 1.0)
                    continue;
                const auto f = printedFigure(rw.text);
                if (f && f->kind == figure->kind) {
                    sum += f->value;
                    ++seen;
                }
            }
        }
        // A figure with nothing in its column above it totals nothing (a job
        // number, a count of days).
        if (seen == 0 && !label)
            continue;
        // Labelled figures are counted even when no row has a figure behind them; the sum is then
        // zero.
        ++found.figuresChecked;
        if (sum != figure->value)
            found.problems << QStringLiteral("%1: %2 printed, the %3 rows above add to %4")
                                  .arg(where(total), shown(*figure))
                                  .arg(seen)
                                  .arg(shown(PrintedFigure{figure->kind, sum}));
    }
}

} // namespace

TotalsFound checkPrintedTotals(const QList<QList<PdfWord>> &lines, const TotalsRule &rule)
{
    TotalsFound found;
    QList<const QList<PdfWord> *> group, all;
    for (const QList<PdfWord> &l : lines) {
        const QString text = textOf(l);
        // An empty QRegularExpression matches every string, so an empty pattern is tested first
        // and means the rule has no such total.
        if (!rule.groupTotal.pattern().isEmpty() && rule.groupTotal.match(text).hasMatch()) {
            checkTotal(l, group, rule, found);
            // A group total ends its group, and the next group total counts only the rows printed
            // after it.
            group.clear();
        } else if (!rule.grandTotal.pattern().isEmpty() && rule.grandTotal.match(text).hasMatch()) {
            // The grand total leaves the group as it is and adds every row read so far.
            checkTotal(l, all, rule, found);
        } else if (rule.row.match(text).hasMatch()) {
            group << &l;
            all << &l;
            ++found.rows;
        }
    }
    return found;
}

} // namespace dk::test
