/*
 * Builds the program's own schema by making a new database in memory. It then reads back every
 * sqlite_master entry that has SQL, in the order the entries were made, and leaves out the
 * engine's own sqlite_ names.
 */
#include "ProgramSchema.h"

#include "NewDatabase.h"

#include "platform/db/Database.h"

namespace dk {

QList<SchemaObject> programSchema()
{
    QList<SchemaObject> out;
    try {
        auto db = db::Database::inMemory();
        makeNewSchema(*db);
        for (const auto &r : db->query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                                      "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid")))
            out.append({r.text("type"), r.text("name"), r.text("tbl_name"), r.text("sql")});
    } catch (const db::DbError &e) {
        db::rethrowSystemCause(e);
        // The error's number is kept, and its description is folded into words that say what was
        // being built.
        throw db::DbError(e.number(), QStringLiteral("The program's own tables and indexes could not be made in memory to compare "
                                                     "the file with (%1).")
                                          .arg(e.description()));
    }
    return out;
}

} // namespace dk
