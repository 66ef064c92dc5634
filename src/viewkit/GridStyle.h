#pragma once

#include <QString>

class QTableView;
class QTableWidgetItem;

namespace dk::viewkit {

// The look and the editing keys the grids of the dialogs share: even rows
// painted RGB(255, 255, 200), compact rows, editing started by a double
// click, F2 or typing.
void styleGrid(QTableView *grid);
// A cell that shows a value and cannot be edited.
QTableWidgetItem *readOnlyItem(const QString &text);

} // namespace dk::viewkit
