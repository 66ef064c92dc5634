// stay FOLDER MACHINE [VIEW|-] [book]: a station that stays up, a view of
// the shop's figures open in its main window, then refreshes, stays up
// again, and ends (Scenarios.h).
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/files/CrashPoint.h"
#include "shell/DosRefresh.h"
#include "shell/MainWindow.h"
#include "shop/DosWriteContext.h"
#include "shop/labour/TimeEntryStore.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace dk::crashchild {

namespace {
void settle()
{
    QApplication::processEvents();
    QTest::qWait(50);
    QApplication::processEvents();
}

// Where a test that runs the station stopped (StoppedChild, place 1) finds
// it: the count armed again, the station at its first place.
void stayUpAt(const char *place)
{
    armCrashPoints();
    crash::point(place);
}
} // namespace

int stayUp(const ChildArgs &a)
{
    if (a.args.isEmpty()) {
        std::fputs("crash_child: stay FOLDER MACHINE [VIEW|-] [book]\n", stderr);
        return 2;
    }
    Station station(a, a.args.value(0));
    if (!station.running())
        return 1;
    shell::MainWindow *window = station.mainWindow();
    window->show();
    settle();
    if (const QString view = a.args.value(1); !view.isEmpty() && view != QLatin1String("-")) {
        window->host(view);
        settle();
        if (!window->openView(view)) {
            std::fprintf(stderr, "crash_child: the view %s did not open\n", qPrintable(view));
            return 1;
        }
    }
    if (a.args.value(2) == QLatin1String("book")) {
        // The line "booktime" books, as the time card's Save button books it.
        const labour::TimeEntry e{QStringLiteral("05"), clock().today(), *checkedJobNumber(QStringLiteral("00001004")).number,
                                  QStringLiteral("01001"), QStringLiteral("13:00"), QStringLiteral("13:45")};
        if (const Outcome o = labour::TimeEntryStore(sharedDatabase(), shop::dosContext()).save(e, clock().now()); !o.ok()) {
            std::fprintf(stderr, "crash_child: the time was not booked: %s\n", qPrintable(o.message()));
            return 1;
        }
    }
    stayUpAt("station up");
    // The refresh a due tick runs, then the open views read again.
    bool refreshed = true;
    if (state().compatible() && shell::dosRefresh())
        refreshed = shell::dosRefresh()->periodicRefresh();
    window->refreshOpenViews();
    settle();
    if (!refreshed)
        std::fputs("crash_child: the refresh found errors\n", stderr);
    stayUpAt("station refreshed");
    return refreshed ? 0 : 1;
}

DK_CRASH_SCENARIO("stay", stayUp);

} // namespace dk::crashchild
