#pragma once

#include "DbError.h"

#include <sqlite3.h>

namespace dk::db {

// The engine reports what the system refused it (a lock, a file to open, a
// write) as its own kind of failure: "database is locked", "unable to open
// database file", "disk I/O error". Where the system's error behind it is a
// cause of the system's (files/SystemCause.h: no locks, no file left to
// open, no room), the failure is told as that cause, with the file it was
// met on; where it is memory the system refused (a map of the file or of
// its log's index), as memory run out; otherwise as the engine told it.

// An error of the engine's on a handle (code: the engine's result code for
// it), met on the file given, else on the handle's main file.
DbError withSystemCause(const DbError &e, sqlite3 *s, int code, const QString &file = {});

// An open of the file that the engine refused, the handle gone with it: the
// open is made once more on the engine's own, to learn the system's error.
DbError openWithSystemCause(const DbError &e, const QByteArray &engineName, const QString &file);

} // namespace dk::db
