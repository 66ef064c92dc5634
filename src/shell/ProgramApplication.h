#pragma once

#include <QApplication>

namespace dk::shell {

// The program's application. An act that runs out of memory where nothing
// of its own catches it (a key, a click, a timer's step in any view or
// dialog) is told in words that say so and where, and logged: its
// transaction is rolled back as it unwinds, and the program goes on,
// rather than ending without a word. Its event loops are Qt's own, never
// GLib's, which would end the process when refused memory; a loop of
// GLib's that a dialog of the desktop's toolkit runs (GNOME's file chooser)
// serves the program's events too, so its windows stay painted and its
// timers run while the dialog is open.
class ProgramApplication : public QApplication {
public:
    ProgramApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace dk::shell
