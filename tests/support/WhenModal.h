#pragma once

#include <functional>

class QObject;
class QWidget;

namespace dk::test {

// Runs drive on the modal dialog of the named class once it is up and holds
// the keys (the focus in it, or its window active when it has no box to take
// them), so that a test never blocks on it and its keys never go elsewhere. It looks every few milliseconds until then, up to the
// tests' patience on the steady clock (Waits.h): a dialog that never comes
// up fails the test; one that comes up and never takes the keys fails it
// and is closed, not driven. A dialog still open a while after drive has run
// is closed and the test fails. The timers live with scope (the application
// when none is given): a scope that ends with the test keeps them from
// reaching into the next one.
void whenModal(const std::function<void(QWidget *)> &drive, const char *className, QObject *scope = nullptr);

// Fails the test, and closes the dialog, when a modal dialog comes up while
// scope lives (until the test ends, for a scope that ends with it).
void failWhenModal(QObject *scope);

} // namespace dk::test
