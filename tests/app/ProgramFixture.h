#pragma once

#include "ShellFixture.h"

#include <QSize>

namespace dk::test {

// The program as it is wired, started on the sample shop: every view
// registered and the main window shown.
class ProgramTest : public ShellTest {
protected:
    void SetUp() override;
    // Runs before start-up, to put files beside the program.
    virtual void prepareProgramFolder() {}
    // Puts the toolbar layouts beside the program, as the build does.
    void putToolbarLayouts();

    // Hosts a view with its group open, at a window size.
    viewkit::HostedView *host(const QString &key, QSize size);
    static void settle();

    shell::MainWindow *w = nullptr;
};

} // namespace dk::test
