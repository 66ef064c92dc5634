/*
 * Closing does not delete the base view; letViewHoldFocus lets Tab, not a click, give it focus.
 */
#include "HostedView.h"

namespace dk::viewkit {

HostedView::HostedView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

HostedView::~HostedView() = default;

void HostedView::letViewHoldFocus()
{
    setFocusPolicy(Qt::TabFocus);
}

} // namespace dk::viewkit
