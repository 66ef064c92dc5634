#pragma once

// What the children that run the program as a user runs it (program_child,
// chooser_child) share: their lines to the test, and the main window's
// list bar driven by the mouse.

#include <QString>

namespace dk::shell {
class MainWindow;
}

namespace dk::test {

// A line on the standard output, at once.
void say(const QString &line);

// Waits for the splash to go, then for the main window to be the active
// one, as a user finds it.
void waitForMainWindow(shell::MainWindow &w);

// Opens each view of keys ("A+B": A, then B) as a user does: its group of
// the list bar opened, its item clicked, the view up and the focus in it.
// False, having said which, when the list bar has no such item.
bool openFromListBar(shell::MainWindow &w, const QString &keys);

} // namespace dk::test
