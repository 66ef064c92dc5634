/*
 * Runs crash-test child scenarios against a shop folder. A Station starts the application shell,
 * keeps its main window, and on destruction drops the window, the shared database, temporary
 * databases and the instance lock, in that order. Each scenario does its setup first, then prints
 * and flushes "armed" before arming crash points. "count" and "save" commit numbered rows, one
 * transaction each.
 */
#include "Scenarios.h"

#include "RegisterViews.h"

#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "platform/db/Database.h"
#include "platform/files/CrashPoint.h"
#include "shell/MainWindow.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "viewkit/ViewRegistry.h"

#include <QFile>
#include <QThread>

#include <cstdio>
#include <memory>

namespace dk::crashchild {

struct Station::Window {
    std::unique_ptr<shell::MainWindow> window;
};

Station::Station(const ChildArgs &a, const QString &machine) : m_window(new Window)
{
    // The static flag keeps view registration to one call per process, however many Stations are
    // built.
    static bool registered = false;
    if (!registered) {
        app::registerViews(viewkit::ViewRegistry::instance());
        registered = true;
    }
    shell::setSplashPause(0.0);
    shell::StartupOptions o;
    o.appDir = QStringLiteral(DK_APP_DIR);
    // For folder "/s/" and machine "A" the lock path is "/s/A.lock".
    o.lockPath = a.folder + machine + QStringLiteral(".lock");
    o.screenDpi = [] { return 96; };
    shell::StartupResult r = shell::runStartup(o);
    m_running = r.outcome == shell::StartupOutcome::Running;
    m_window->window = std::move(r.window);
    if (!m_running)
        std::fputs("crash_child: the station did not start\n", stderr);
}

shell::MainWindow *Station::mainWindow() const
{
    return m_window->window.get();
}

// The window is freed before the shared database is reset, and the instance lock is released only
// after the temporary databases are deleted.
Station::~Station()
{
    // As the program ends.
    m_window->window.reset();
    delete m_window;
    state().db.reset();
    deleteTempDatabasesAtExit(state().dataDir);
    shell::releaseInstanceLock();
}

void armCrashPoints()
{
    std::puts("armed");
    // The flush makes "armed" reach the reader before any armed crash point can end the process.
    std::fflush(stdout);
    crash::arm();
}

int startStation(const ChildArgs &a)
{
    armCrashPoints();
    Station station(a);
    return station.running() ? 0 : 1;
}

DK_CRASH_SCENARIO("start", startStation);

int countCommits(const ChildArgs &a)
{
    auto db = db::Database::open(a.folder + QStringLiteral("data/hvdata.mdb"));
    db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS CRASHCOUNT (N INTEGER)"));
    // A missing count converts to 0, so no rows are committed.
    const int n = a.args.value(0).toInt();
    armCrashPoints();
    for (int i = 1; i <= n; ++i) {
        db::Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO CRASHCOUNT (N) VALUES (?)"), {i});
        t.commit();
    }
    return 0;
}

DK_CRASH_SCENARIO("count", countCommits);

int saveLines(const ChildArgs &a)
{
    const QString file = a.folder + QStringLiteral("data/hvdata.mdb");
    // The table is made through a private open before arming, so this setup runs no armed crash
    // point.
    db::Database::open(file, db::Database::Mode::Private)->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS LINES (N INTEGER)"));
    armCrashPoints();
    auto db = db::Database::open(file);
    const int n = a.args.value(0).toInt();
    for (int i = 1; i <= n; ++i) {
        db::Transaction t(*db);
        db->exec(QStringLiteral("INSERT INTO LINES (N) VALUES (?)"), {i});
        t.commit();
    }
    // The station stays in while the test looks, as long as the file is there.
    const QString hold = a.folder + a.args.value(1);
    // The wait runs only when a second argument names a file, polling every 20 ms.
    while (a.args.size() > 1 && QFile::exists(hold))
        QThread::msleep(20);
    return 0;
}

DK_CRASH_SCENARIO("save", saveLines);

} // namespace dk::crashchild
