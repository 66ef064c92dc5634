// refresh FOLDER: a station starts and runs the main window's periodic
// refresh from the DOS files once, as a due tick runs it in compatible mode.
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "shell/DosRefresh.h"

#include <cstdio>

namespace dk::crashchild {

int refreshStation(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    armCrashPoints();
    // Outside compatible mode a tick only counts.
    if (state().compatible()) {
        shell::DosRefresh *refresh = shell::dosRefresh();
        if (!refresh) {
            std::fputs("crash_child: the program has no refresh from the DOS files\n", stderr);
            return 1;
        }
        // False: the refresh found errors (shown on the standard error).
        if (!refresh->periodicRefresh())
            return 1;
    }
    return 0;
}

DK_CRASH_SCENARIO("refresh", refreshStation);

} // namespace dk::crashchild
