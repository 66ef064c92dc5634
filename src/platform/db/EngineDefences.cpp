/*
 * Hardens an SQLite handle by setting options that must read back as set, and lifts defensive mode
 * only for a scoped step. turnOnEngineDefences throws on the first option that does not hold.
 * DefensiveModeLifted lifts the mode and restores it on destruction, closing the connection when
 * restoring fails. withWritableSchema wraps a step in that lift plus writable_schema and reports a
 * closed connection afterwards.
 */
#include "EngineDefences.h"

#include "Database.h"
#include "DbError.h"
#include "EngineHandle.h"

#include <sqlite3.h>

namespace dk::db {

namespace {

struct Defence {
    int option;
    int value;
    const char *what;
};

// Each row gives an option, the value it must read back, and the words that name it in the error.
constexpr Defence kDefences[] = {
    {SQLITE_DBCONFIG_DEFENSIVE, 1, "defensive mode"},
    {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, "an untrusted schema"},
    {SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, "no two-argument fts3_tokenizer()"},
    {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, "no extension loading"},
};

// Sets one of the engine's options; whether it now holds the value.
bool set(sqlite3 *s, int option, int value)
{
    int now = -1;
    // The engine writes the value now in force into now; success needs both an OK return and that
    // value equal to the one asked for.
    return sqlite3_db_config(s, option, value, &now) == SQLITE_OK && now == value;
}

} // namespace

void turnOnEngineDefences(sqlite3 *s, const QString &what)
{
    // A null handle fails on the first row, so no connection goes on without its defences.
    for (const Defence &d : kDefences)
        if (!s || !set(s, d.option, d.value))
            throw DbError(err::General, QStringLiteral("The database engine could not turn on its defences for %1 (%2).")
                                            .arg(what, QLatin1String(d.what)));
    // The SQL function as well as the C interface.
    if (sqlite3_enable_load_extension(s, 0) != SQLITE_OK)
        throw DbError(err::General, QStringLiteral("The database engine could not turn on its defences for %1 (no extension loading).").arg(what));
}

DefensiveModeLifted::DefensiveModeLifted(Database &db) : m_db(db)
{
    sqlite3 *s = engineHandle(db.connection());
    if (!s || !set(s, SQLITE_DBCONFIG_DEFENSIVE, 0))
        throw DbError(err::General, QStringLiteral("The database engine could not lift its defensive mode for %1.").arg(db.path()));
}

DefensiveModeLifted::~DefensiveModeLifted()
{
    // The connection is closed rather than left running without defensive mode; withWritableSchema
    // detects this through isOpen.
    if (!putBack())
        m_db.close();
}

bool DefensiveModeLifted::putBack()
{
    sqlite3 *s = engineHandle(m_db.connection());
    // With no handle there is no connection left to guard, so a null handle counts as restored.
    return !s || set(s, SQLITE_DBCONFIG_DEFENSIVE, 1);
}

void withWritableSchema(Database &db, const std::function<void()> &step)
{
    {
        const DefensiveModeLifted lifted(db);
        // Defensive mode forbids writing the schema, which is why this comes only after the lift.
        db.exec(QStringLiteral("PRAGMA writable_schema = ON"));
        try {
            step();
        } catch (...) {
            // Best effort: a failure to switch writable_schema off is swallowed so that the step's
            // own exception is the one rethrown.
            try {
                db.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
            } catch (const DbError &) {
            }
            throw;
        }
        db.exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    }
    // The inner scope has ended, so the lift's destructor has run. A closed connection here means
    // defensive mode could not be restored, and this is reported even though the step itself
    // succeeded.
    if (!db.isOpen())
        throw DbError(err::General, QStringLiteral("The database engine could not turn its defensive mode on again for %1; the connection "
                                                   "is closed.")
                                        .arg(db.path()));
}

} // namespace dk::db
