/*
 * Fits pivot columns to their contents by text shape. sizeHintForColumn takes the same rows
 * QTableView would measure, through measuredRows. It groups them by font and by cell shape (or by
 * full text where the digits differ in width), and asks the delegate for the width of one row per
 * group. With another model, or with a root index set, the plain QTableView measuring is used.
 */
#include "PivotTableView.h"
#include "PivotTableModel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QStyleOptionViewItem>

namespace dk::productivity {

namespace {

// Only where all ten digits have the same advance can texts of one shape be taken as equally wide.
bool digitsShareOneAdvance(const QFont &font)
{
    const QFontMetricsF m(font);
    const qreal zero = m.horizontalAdvance(QLatin1Char('0'));
    for (char d = '1'; d <= '9'; ++d)
        if (m.horizontalAdvance(QLatin1Char(d)) != zero)
            return false;
    return true;
}

} // namespace

PivotTableView::PivotTableView(QWidget *parent) : QTableView(parent) {}

QList<int> PivotTableView::measuredRows() const
{
    const QHeaderView *rows = verticalHeader();
    // As the code reads it, a precision of 0 measures only the rows on screen, a negative one
    // measures every row, and a positive one measures that many rows.
    const int precision = horizontalHeader()->resizeContentsPrecision();
    const int last = model()->rowCount(rootIndex()) - 1;
    const int top = qMax(0, rows->visualIndexAt(0));
    int bottom = rows->visualIndexAt(viewport()->height());
    // A hidden view, or no row at the bottom edge, scans to the last row.
    if (!isVisible() || bottom == -1)
        bottom = last;
    QList<int> out;
    int processed = 0;
    int row = top;
    for (; row <= bottom; ++row) {
        const int logical = rows->logicalIndex(row);
        if (rows->isSectionHidden(logical))
            continue;
        out << logical;
        if (++processed == precision)
            break;
    }
    int up = top, down = row - 1;
    // With a precision of 0, the count is reset so the loop below ends at once.
    if (precision == 0)
        processed = 0;
    while (processed != precision && (up > 0 || down < last)) {
        int logical = -1;
        // An odd count steps above and an even count steps below, so with 3 rows on screen and a
        // precision of 5, the fourth row is taken above and the fifth below. Once the last row is
        // reached, only rows above are taken.
        if ((processed % 2 && up > 0) || down == last) {
            while (up > 0) {
                const int l = rows->logicalIndex(--up);
                if (!rows->isSectionHidden(l)) {
                    logical = l;
                    break;
                }
            }
        } else {
            while (down < last) {
                const int l = rows->logicalIndex(++down);
                if (!rows->isSectionHidden(l)) {
                    logical = l;
                    break;
                }
            }
        }
        // That side had only hidden rows left. up or down is now at its end, so the next pass
        // takes the other side.
        if (logical < 0)
            continue;
        out << logical;
        ++processed;
    }
    return out;
}

int PivotTableView::sizeHintForColumn(int column) const
{
    const auto *pivot = qobject_cast<const PivotTableModel *>(model());
    if (!pivot || rootIndex().isValid())
        return QTableView::sizeHintForColumn(column);
    ensurePolished();
    QFont bold = font();
    bold.setBold(true);
    const bool byShape = digitsShareOneAdvance(font()) && digitsShareOneAdvance(bold);
    // One row for each shape in each font (regular, bold), the first met.
    QHash<QString, int> shapes[2];
    for (int row : measuredRows()) {
        QHash<QString, int> &byFont = shapes[pivot->isBold(row, column) ? 1 : 0];
        const QString key = byShape ? pivot->cellShape(row, column) : pivot->cellText(row, column);
        if (!byFont.contains(key))
            byFont.insert(key, row);
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (const QHash<QString, int> &byFont : shapes)
        for (int row : byFont) {
            const QModelIndex index = pivot->index(row, column);
            hint = qMax(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
    // One pixel more for the grid line.
    return showGrid() ? hint + 1 : hint;
}

} // namespace dk::productivity
