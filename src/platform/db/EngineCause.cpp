/*
 * Retells an engine failure as the system's cause when the engine kept the system's error behind
 * it. withSystemCause reads that error from a live handle. openWithSystemCause reopens the file
 * only to learn it, because a refused open leaves no handle to ask. When no cause is found, the
 * error given is returned unchanged.
 */
#include "EngineCause.h"

#include "../files/SystemCause.h"

#include <QString>

#include <cerrno>

namespace dk::db {

namespace {
// The engine keeps the system's error only for a file it could not open
// and for a read or write that failed.
bool keepsSystemError(int code)
{
    // Extended result codes keep the primary code in their low byte, so an extended I/O code such
    // as a failed write is masked to SQLITE_IOERR and counts here.
    return (code & 0xff) == SQLITE_CANTOPEN || (code & 0xff) == SQLITE_IOERR;
}
} // namespace

DbError withSystemCause(const DbError &e, sqlite3 *s, int code, const QString &file)
{
    if (!s || !keepsSystemError(code))
        return e;
    const int error = sqlite3_system_errno(s);
    if (error == ENOMEM)
        return DbError::memoryRunOut();
    const char *main = sqlite3_db_filename(s, "main");
    // The file named by the caller wins, else the handle's main file. With neither, there is no
    // folder to name, so the error stays as the engine told it.
    const QString metOn = !file.isEmpty() ? file : main ? QString::fromUtf8(main) : QString();
    if (files::systemCauseOf(error) == files::SystemCause::None || metOn.isEmpty())
        return e;
    return DbError::ofSystemCause(error, metOn);
}

DbError openWithSystemCause(const DbError &e, const QByteArray &engineName, const QString &file)
{
    sqlite3 *s = nullptr;
    const int rc = sqlite3_open_v2(engineName.constData(), &s, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    // The system's error is read only when the reopen failed with an open or I/O failure and still
    // returned a handle; otherwise it stays 0.
    const int error = rc != SQLITE_OK && s && keepsSystemError(rc) ? sqlite3_system_errno(s) : 0;
    // The handle is released on every path; sqlite3_close_v2 accepts a null handle.
    sqlite3_close_v2(s);
    if (error == ENOMEM)
        return DbError::memoryRunOut();
    if (files::systemCauseOf(error) == files::SystemCause::None)
        return e;
    return DbError::ofSystemCause(error, file);
}

} // namespace dk::db
