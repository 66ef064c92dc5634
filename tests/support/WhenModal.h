#pragma once

#include <functional>

class QWidget;

namespace dk::test {

// Runs drive on the modal dialog of the named class once it is up, so that a
// test never blocks on it. A dialog still open a few seconds after drive has
// run is closed and the test fails.
void whenModal(const std::function<void(QWidget *)> &drive, const char *className, int attempts = 300);

} // namespace dk::test
