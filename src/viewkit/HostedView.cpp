#include "HostedView.h"

namespace dk::viewkit {

HostedView::HostedView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

HostedView::~HostedView() = default;

} // namespace dk::viewkit
