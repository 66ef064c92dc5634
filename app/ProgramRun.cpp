#include "ProgramRun.h"

#include "RegisterViews.h"

#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "platform/SessionEnd.h"
#include "shell/DosRefresh.h"
#include "shell/MainWindow.h"
#include "shell/Startup.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QSqlDatabase>

#include <cstdlib>

namespace dk::app {

namespace {

// Whether the run is under way: begun, its end steps not yet run.
bool g_running = false;

// The end steps, whatever ended the run: the file let go of first (with no
// station left on it, what other processes of this station left behind goes
// too), then the station's own files, then the instance lock.
void endSteps()
{
    g_running = false;
    state().db.reset();
    deleteTempDatabasesAtExit(state().dataDir);
    shell::releaseInstanceLock();
}

// The session ended while the run was under way, not by the run's end: the
// display went away (the X server ended, as at the end of the user's
// session: the toolkit then ends the process, its exit handlers and static
// objects' destructors running), or a signal asked the program to end
// (SIGTERM, SIGHUP, SIGINT: a logout sends them). The end steps run then,
// before the toolkit's registry of database connections and the program's
// state go: the loads on a thread of their own let end, every connection
// of the engine's closed (the reports' ones, the shared file's last, as at
// a normal end), the station's own files removed, the instance lock let
// go. No view is closed: nothing typed is saved, discarded or asked about
// in the user's place.
void endAsTheSessionEnds()
{
    if (!g_running)
        return;
    g_running = false;
    try {
        if (shell::DosRefresh *refresh = shell::dosRefresh())
            refresh->waitForPeriodicLoads();
        const QString shared = state().db ? state().db->connectionName() : QString();
        for (const QString &name : QSqlDatabase::connectionNames()) {
            if (name == shared)
                continue;
            QSqlDatabase c = QSqlDatabase::database(name, false);
            if (c.isOpen())
                c.close();
        }
        endSteps();
    } catch (...) {
        // The process is ending: what could not be done is left to the
        // next station's start, as after a kill.
    }
}

} // namespace

int runProgram(const std::function<void(shell::MainWindow &)> &running)
{
    // The end steps at an exit from within the run are registered after the
    // registry of database connections and the program's state are made, so
    // that they run before either goes.
    (void)QSqlDatabase::connectionNames();
    (void)state();
    static const bool endsAtExit = (std::atexit(endAsTheSessionEnds) == 0);
    (void)endsAtExit;
    endSessionBySignals(endAsTheSessionEnds);
    g_running = true;

    registerViews(viewkit::ViewRegistry::instance());
    shell::StartupResult started = shell::runStartup();
    int rc = started.failed ? 1 : 0;
    if (started.outcome == shell::StartupOutcome::Running) {
        if (running)
            running(*started.window);
        rc = QApplication::exec();
        started.window.reset();
    }
    endSteps();
    return rc;
}

} // namespace dk::app
