#pragma once

#include "viewkit/QueryGridModel.h"

#include <QList>
#include <QString>

class QWidget;

namespace dk::viewkit { class ReportGrid; }

namespace dk::cost {

// A grid column of the work-in-process views with its two caption lines:
// the qualifier over the column's own caption ("Due" over "Date").
viewkit::GridColumn twoLineColumn(const QString &qualifier, const QString &caption, const QString &field,
                                  const QString &format = QString(), int width = 0);

// Gives a grid its columns, with a header tall enough for two caption lines.
void setTwoLineColumns(viewkit::ReportGrid *grid, const QList<viewkit::GridColumn> &columns);

} // namespace dk::cost

namespace dk::viewkit { class ReportView; }

namespace dk::cost {

// The face tools of a view whose grid sits under its header: "Form" (BYJOB)
// shows the header with the grid, "Grid" (BYCUST) gives the grid the whole
// view. Either face leads back to the other; the view opens on the form. The
// box of the header that had the focus when the grid took the whole view
// has it again, its text selected, when the form comes back.
void useFaceTools(viewkit::ReportView *view, QWidget *header);

} // namespace dk::cost
