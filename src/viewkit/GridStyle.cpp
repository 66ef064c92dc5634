/*
 * Gives each grid the same colours, row height and edit keys; readOnlyItem leaves out
 * ItemIsEditable, so those keys never edit its cells.
 */
#include "GridStyle.h"

#include <QHeaderView>
#include <QTableWidget>

namespace dk::viewkit {

void styleGrid(QTableView *grid)
{
    grid->setAlternatingRowColors(true);
    grid->setStyleSheet(QStringLiteral("QTableView { alternate-background-color: rgb(255, 255, 200); }"));
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setHighlightSections(false);
    // Any printable key starts an edit, but only in cells that are editable.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return it;
}

} // namespace dk::viewkit
