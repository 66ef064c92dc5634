#pragma once

#include <functional>

class QWidget;

namespace dk::viewkit {

// A button's accelerator does what a click on it does. A click on a button
// that takes the focus leaves the box that had it, and the box settles what
// it holds as it does when left; the accelerator (Alt+A for "&Apply") moves
// no focus. So, while the box has the focus, the accelerator of such a
// button of its window first settles the box with settle; when settle says
// no (the box refused what it held and said so), the button does nothing.
void settleOnAccelerators(QWidget *box, std::function<bool()> settle);

} // namespace dk::viewkit
