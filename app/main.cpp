// dravick: the program. Starts up (one copy per user), shows the main window
// and runs until it closes.
#include "RegisterViews.h"

#include "database/TempDatabase.h"
#include "database/ProgramState.h"
#include "database/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/prompter/QtPrompter.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halvorsten"));
    QApplication::setApplicationName(QStringLiteral("Dravick"));
    dk::QtPrompter dialogs;
    dk::installPrompter(&dialogs);

    // Ending the program leaves the event loop (or, during start-up, makes
    // start-up return); the clean-up below runs in every case.
    dk::setProgramEndHandler([] { QCoreApplication::exit(0); });

    dk::app::registerViews(dk::viewkit::ViewRegistry::instance());
    dk::shell::StartupResult started = dk::shell::runStartup();
    int rc = 0;
    if (started.outcome == dk::shell::StartupOutcome::Running) {
        rc = app.exec();
        started.window.reset();
    }
    dk::deleteTempDatabasesAtExit(dk::state().dataDir);
    dk::state().db.reset();
    dk::shell::releaseInstanceLock();
    return rc;
}
