/*
 * Builds the two-line column captions of the work-in-process grids and wires the form and grid
 * face tools of a view whose grid sits under its header. twoLineColumn and setTwoLineColumns
 * together give a grid captions holding a newline and a header tall enough to show both lines.
 * useFaceTools keeps, in its click handler, a guarded pointer to the header box that had the focus
 * when the grid face took over.
 */
#include "WipViewSetup.h"

#include "viewkit/ReportGrid.h"

#include <QHeaderView>

namespace dk::cost {

viewkit::GridColumn twoLineColumn(const QString &qualifier, const QString &caption, const QString &field,
                                  const QString &format, int width)
{
    // An empty qualifier still gives a leading newline, so a one-word caption sits on the second
    // line, level with the qualified ones.
    return {qualifier + QLatin1Char('\n') + caption, field, format, width, {}};
}

void setTwoLineColumns(viewkit::ReportGrid *grid, const QList<viewkit::GridColumn> &columns)
{
    grid->gridModel()->setColumns(columns);
    grid->applyColumnWidths();
    QHeaderView *h = grid->horizontalHeader();
    h->setDefaultAlignment(Qt::AlignCenter);
    // Two line spacings plus 8 pixels of padding: a 15-pixel line spacing gives a 38-pixel minimum
    // height.
    h->setMinimumHeight(h->fontMetrics().lineSpacing() * 2 + 8);
}

} // namespace dk::cost

#include "viewkit/ReportView.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/WidgetUtils.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace dk::cost {

void useFaceTools(viewkit::ReportView *view, QWidget *header)
{
    viewkit::ToolbarLayout *bar = view->toolBar();
    if (QAction *form = bar->tool(QStringLiteral("BYJOB")))
        form->setChecked(true);
    if (QAction *gridFace = bar->tool(QStringLiteral("BYCUST")))
        gridFace->setChecked(false);
    // The box the grid face took the focus from has it again when the form
    // comes back: the keys go on where the user typed them.
    auto typedIn = std::make_shared<QPointer<QWidget>>();
    // The shared_ptr lets every copy of the lambda see the same remembered box; the QPointer goes
    // null if that box is destroyed, which the check below relies on.
    QObject::connect(bar, &viewkit::ToolbarLayout::toolClicked, header, [header, typedIn](const QString &name, bool changed) {
        // A click that leaves the face as it was does nothing, so the remembered box is kept.
        if (!changed)
            return;
        if (name == QLatin1String("BYJOB")) {
            header->setVisible(true);
            if (QWidget *box = typedIn->data(); box && box->isVisible() && box->isEnabled()) {
                box->setFocus();
                selectAll(box);
            }
        } else if (name == QLatin1String("BYCUST")) {
            // Only a focus widget inside the header is remembered; focus elsewhere clears the
            // memory, so nothing is restored.
            QWidget *focus = header->window()->focusWidget();
            *typedIn = focus && header->isAncestorOf(focus) ? focus : nullptr;
            header->setVisible(false);
        }
    });
}

} // namespace dk::cost
