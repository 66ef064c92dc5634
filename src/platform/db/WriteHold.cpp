#include "WriteHold.h"

#include "DbError.h"
#include "EngineCause.h"
#include "EngineFile.h"
#include "../files/CrashPoint.h"
#include "../files/HeldFolder.h"

#include <sqlite3.h>

namespace dk::db {

namespace {

// Pages written into the file a step at a time: the file's lock stays held
// from one step to the next, and the transaction commits with the last.
constexpr int kPagesPerStep = 64;

void run(sqlite3 *s, const char *sql)
{
    if (const int rc = sqlite3_exec(s, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throw engineFailure(rc, s);
}

int pageSizeOf(sqlite3 *s)
{
    sqlite3_stmt *st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(s, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

bool isBusy(int rc)
{
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
}

} // namespace

WriteHold::~WriteHold()
{
    release();
}

WriteHold::Taken WriteHold::take(const QString &file, const QString &work)
{
    release();
    m_filePath = file;
    m_workPath = work;
    try {
        m_file = openEngineFile(file, SQLITE_OPEN_READWRITE);
        m_work = openEngineFile(work, SQLITE_OPEN_READWRITE);
        // The copy is made ready while the file's connection has no
        // transaction, as the engine asks; the write lock taken next is the
        // one the copy writes under, so no other writer comes between.
        m_copy = sqlite3_backup_init(m_file, "main", m_work, "main");
        if (!m_copy)
            throw engineFailure(sqlite3_errcode(m_file), m_file);
        const int rc = sqlite3_exec(m_file, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return Taken::Held;
        const DbError e = engineFailure(rc, m_file);
        release();
        if (isBusy(rc))
            return Taken::InUse;
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            return Taken::NotOpenable;
        throw e;
    } catch (...) {
        release();
        throw;
    }
}

void WriteHold::prepareWork()
{
    // The result takes the file's journal: a file in rollback mode stays in
    // it (one in WAL mode stays in WAL mode whatever the copy's). The engine
    // writes into a file in WAL mode only pages of its own size, which the
    // copy is made with.
    sqlite3 *file = openEngineFile(m_filePath, SQLITE_OPEN_READONLY);
    const int fileSize = pageSizeOf(file);
    sqlite3_close_v2(file);
    sqlite3 *work = openEngineFile(m_workPath, SQLITE_OPEN_READWRITE);
    const int workSize = pageSizeOf(work);
    try {
        run(work, "PRAGMA journal_mode = DELETE");
    } catch (...) {
        sqlite3_close_v2(work);
        throw;
    }
    sqlite3_close_v2(work);
    if (fileSize > 0 && workSize != fileSize)
        throw DbError(err::General, QStringLiteral("The copy %1 has pages of %2 bytes, the file %3 of %4: it cannot be written into the file.")
                                        .arg(files::HeldFolder::named(m_workPath))
                                        .arg(workSize)
                                        .arg(m_filePath)
                                        .arg(fileSize));
}

void WriteHold::writeResult()
{
    if (!m_copy)
        throw DbError(err::General, QStringLiteral("The file %1 is not held for its result to be written into it.").arg(m_filePath));
    try {
        prepareWork();
        for (;;) {
            const int rc = sqlite3_backup_step(m_copy, kPagesPerStep);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_OK)
                throw engineFailure(rc, m_file);
            crash::point("repair result pages written");
        }
    } catch (...) {
        release();
        throw;
    }
    crash::point("repair result written");
    sqlite3_backup_finish(m_copy);
    m_copy = nullptr;
    // The transaction committed with the copy's last step; the connection
    // is told it is over.
    sqlite3_exec(m_file, "COMMIT", nullptr, nullptr, nullptr);
    release();
}

void WriteHold::release()
{
    // A copy not finished rolls back what it wrote: the file is as it was.
    if (m_copy)
        sqlite3_backup_finish(m_copy);
    m_copy = nullptr;
    if (m_file && !sqlite3_get_autocommit(m_file))
        sqlite3_exec(m_file, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_file);
    sqlite3_close_v2(m_work);
    m_file = nullptr;
    m_work = nullptr;
}

} // namespace dk::db
