#pragma once

// The operations of the crash tests' child program (crash_child), each run
// as a station runs it, in a shop folder made by the "shop" scenario:
//   FOLDER/settings.ini   the station's settings
//   FOLDER/data/          the data folder (hvdata.mdb, PostedJobs.mdb, ...)
//   FOLDER/dos/           the DOS folder (compatible mode)
// A scenario returns 0 when its operation ran to its end, and something
// else, with the reason on the standard error, when it did not.

#include <QString>
#include <QStringList>

namespace dk::shell { class MainWindow; }

namespace dk::crashchild {

struct ChildArgs {
    QString folder;    // ends in "/"
    QStringList args;  // what follows the folder on the command line
};

// A running station: the program's start-up done on the shop folder (the
// main window made, offscreen), ended as the program ends when this goes.
class Station {
public:
    // The station of a machine of its own is named (its copy of the
    // program keeps its own lock against a second copy on that machine).
    explicit Station(const ChildArgs &args, const QString &machine = QStringLiteral("dravick"));
    ~Station();
    bool running() const { return m_running; }
    // Its main window (offscreen), which hosts the views.
    shell::MainWindow *mainWindow() const;

private:
    bool m_running = false;
    struct Window;
    Window *m_window = nullptr;
};

// Prints "armed" and starts the count of the places a write reaches a file
// (what DRAVICK_CRASH_AT counts): what comes after is what the test kills.
void armCrashPoints();

// The operations by name, each added where it is written with
// DK_CRASH_SCENARIO(name, function).
using ScenarioFunction = int (*)(const ChildArgs &);
ScenarioFunction scenarioNamed(const QString &name);
struct ScenarioRegistration {
    ScenarioRegistration(const char *name, ScenarioFunction run);
};
#define DK_CRASH_SCENARIO(name, function) \
    static const ::dk::crashchild::ScenarioRegistration dkCrashScenario_##function(name, function)

// shop FOLDER compatible|standalone: a new shop folder (see above), the
// sample shop in its database and, in compatible mode, the DOS files of the
// same shop written by the program's own writers.
int makeShop(const ChildArgs &a);
// start FOLDER: starts the station and ends it, as a user who starts the
// program and closes it at once (the start-up fixes and, in compatible mode,
// the start-up refresh).
int startStation(const ChildArgs &a);
// count FOLDER N: N commits of one row each to a table of its own (the
// harness's own check).
int countCommits(const ChildArgs &a);
// save FOLDER N [HOLD]: a station's saves without its windows: the database
// opened shared once the count is armed (its stations' lock taken then), N
// lines saved into LINES, each in a transaction of its own, then the
// database kept open while FOLDER/HOLD is there.
int saveLines(const ChildArgs &a);
// stay FOLDER MACHINE [VIEW|-] [book]: a station of a machine of that name
// starts, the view of that list-bar key open in its main window, and, with
// book, a line booked on the time card (as "booktime" books it). Then, the
// count armed, it reaches its place "station up"; it refreshes (in
// compatible mode from the DOS files, as a due tick refreshes) and its open
// views are read again; the count armed again, it reaches "station
// refreshed", and ends as the program ends. Run stopped at place 1
// (StoppedChild), it stops at both: a station that stays up while others
// come and go, refreshes when the test lets it, and ends when the test lets it.
int stayUp(const ChildArgs &a);

} // namespace dk::crashchild
