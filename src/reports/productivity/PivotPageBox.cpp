#include "PivotPageBox.h"

namespace dk::productivity {

PivotPageBox::PivotPageBox(QWidget *parent) : QComboBox(parent) {}

QSize PivotPageBox::minimumSizeHint() const
{
    // Fitted to the items it has when first shown, without a minimum
    // contents length: both hints measure the same texts the same way.
    if (minimumContentsLength() == 0 && sizeAdjustPolicy() == AdjustToContentsOnFirstShow)
        return sizeHint();
    return QComboBox::minimumSizeHint();
}

} // namespace dk::productivity
