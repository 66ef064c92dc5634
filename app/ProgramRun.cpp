#include "ProgramRun.h"

#include "RegisterViews.h"

#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>

namespace dk::app {

int runProgram(const std::function<void(shell::MainWindow &)> &running)
{
    registerViews(viewkit::ViewRegistry::instance());
    shell::StartupResult started = shell::runStartup();
    int rc = started.failed ? 1 : 0;
    if (started.outcome == shell::StartupOutcome::Running) {
        if (running)
            running(*started.window);
        rc = QApplication::exec();
        started.window.reset();
    }
    // The file let go of first: with no station left on it, what other
    // processes of this station left behind goes too.
    state().db.reset();
    deleteTempDatabasesAtExit(state().dataDir);
    shell::releaseInstanceLock();
    return rc;
}

} // namespace dk::app
