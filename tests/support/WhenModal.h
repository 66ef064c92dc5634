#pragma once

#include <functional>

class QObject;
class QWidget;

namespace dk::test {

// Runs drive on the modal dialog of the named class once it is up, so that a
// test never blocks on it. A dialog still open a few seconds after drive has
// run is closed and the test fails. The timers live with scope (the
// application when none is given): a scope that ends with the test keeps
// them from reaching into the next one.
void whenModal(const std::function<void(QWidget *)> &drive, const char *className, int attempts = 300,
               QObject *scope = nullptr);

} // namespace dk::test
