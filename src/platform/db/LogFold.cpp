#include "LogFold.h"

#include "EngineFile.h"

#include <sqlite3.h>

#include <memory>

namespace dk::db {

LogFold foldLogInto(const QString &dbPath)
{
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> s(openEngineFile(dbPath, SQLITE_OPEN_READWRITE), &sqlite3_close_v2);
    // The file's log is opened with its first read: the schema's version
    // is read from the header, and the schema itself is not parsed (the
    // engine's statements that name a table, and its checkpoint statement,
    // parse it first).
    if (const int rc = sqlite3_exec(s.get(), "PRAGMA schema_version", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throw engineFailure(rc, s.get());
    int frames = 0, folded = 0;
    const int rc = sqlite3_wal_checkpoint_v2(s.get(), "main", SQLITE_CHECKPOINT_PASSIVE, &frames, &folded);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        throw engineFailure(rc, s.get());
    // A file that keeps no log (its journal is the rollback journal) gives
    // -1 for each.
    return LogFold{qMax<qint64>(frames, 0), qMax<qint64>(folded, 0), rc == SQLITE_BUSY};
}

} // namespace dk::db
