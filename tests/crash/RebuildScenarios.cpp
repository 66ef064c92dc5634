#include "Scenarios.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/ShellActions.h"

#include <QFile>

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

// repairstart FOLDER: the database's header written over (its first 100
// bytes: the engine then calls the file no database), then a station starts
// on it: the start-up check fails, repairs the file and runs on what the
// repair made.
int repairAtStart(const ChildArgs &a)
{
    const QString file = a.folder + QStringLiteral("data/hvdata.mdb");
    {
        auto db = db::Database::open(file);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite) || f.write(QByteArray(100, '\x5a')) != 100) {
        std::fputs("crash_child: the header could not be written over\n", stderr);
        return 1;
    }
    f.close();
    armCrashPoints();
    Station station(a);
    return station.running() ? 0 : 1;
}

DK_CRASH_SCENARIO("repairstart", repairAtStart);

} // namespace dk::crashchild
