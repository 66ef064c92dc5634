/*
 * Opens a bare engine connection and turns engine failure codes into DbError; openEngineFile
 * closes the handle on each failing path, so a caller gets either a defended, ready handle or an
 * exception.
 */
#include "EngineFile.h"

#include "EngineCause.h"
#include "EngineDefences.h"
#include "EngineSetUp.h"
#include "WriteHold.h"

#include <QFile>

#include <sqlite3.h>

namespace dk::db {

DbError engineFailure(int rc, sqlite3 *s, const QString &file)
{
    const QString text = s && sqlite3_errcode(s) == rc ? QString::fromUtf8(sqlite3_errmsg(s)) : QString::fromUtf8(sqlite3_errstr(rc));
    // rc & 0xff keeps the primary code of an extended one: 266 gives 10.
    return withSystemCause(DbError::fromSqlite(text, rc & 0xff), s, rc, file);
}

sqlite3 *openEngineFile(const QString &path, int flags)
{
    setUpEngine();
    sqlite3 *s = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &s, flags, nullptr);
    if (rc != SQLITE_OK) {
        const DbError e = engineFailure(rc, s, path);
        sqlite3_close_v2(s);
        throw e;
    }
    try {
        turnOnEngineDefences(s, path);
    } catch (...) {
        sqlite3_close_v2(s);
        throw;
    }
    sqlite3_busy_timeout(s, kBusyTimeoutMs);
    return s;
}

} // namespace dk::db
