#pragma once

#include "DbError.h"

#include <QString>

struct sqlite3;

namespace dk::db {

// A connection of the engine's own to an existing database file, outside
// the program's connections (Database), for the steps that must not read
// the file's schema or take its settings: a run's hold of the file's write
// lock and its fold of the file's log. The engine is set up first
// (setUpEngine), the file is never made, and the connection waits for
// another writer as a station waits. Throws DbError in the engine's words
// when the file cannot be opened; the caller closes what it gets
// (sqlite3_close_v2).
sqlite3 *openEngineFile(const QString &path, int flags);
// A failure code of the engine on a connection, as the program's error:
// the connection's own words for it when it is that connection's last
// error, else the engine's words for the code; a cause of the system's
// (no locks, no file left to open, a full disk) as itself, in `file`'s
// folder when it is named.
DbError engineFailure(int rc, sqlite3 *s, const QString &file = {});

} // namespace dk::db
