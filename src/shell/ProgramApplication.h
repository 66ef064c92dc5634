#pragma once

#include <QApplication>

namespace dk::shell {

// The program's application. An act that runs out of memory where nothing
// of its own catches it (a key, a click, a timer's step in any view or
// dialog) is told in words that say so and where, and logged: its
// transaction is rolled back as it unwinds, and the program goes on,
// rather than ending without a word. Its event loops are Qt's own, never
// GLib's, which would end the process when refused memory.
class ProgramApplication : public QApplication {
public:
    ProgramApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace dk::shell
