#include "Scenarios.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/ShellActions.h"

#include <cstdio>

namespace dk::crashchild {

// compact FOLDER: a station rebuilds the database file into a sound,
// compact copy as the Repair Data File item does after an import (no
// questions, no messages), and goes on with the file open again.
int compactDatabase(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    armCrashPoints();
    shell::startRepair(false);
    if (!state().db || !state().db->isOpen()) {
        std::fputs("crash_child: the database is not open after the compaction\n", stderr);
        return 1;
    }
    return 0;
}

DK_CRASH_SCENARIO("compact", compactDatabase);

} // namespace dk::crashchild
