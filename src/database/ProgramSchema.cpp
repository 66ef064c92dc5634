#include "ProgramSchema.h"

#include "NewDatabase.h"

#include "platform/db/Database.h"

#include <QTemporaryDir>

namespace dk {

QList<SchemaObject> programSchema()
{
    QTemporaryDir scratch;
    QList<SchemaObject> out;
    if (!scratch.isValid())
        return out;
    const QString path = scratch.filePath(QStringLiteral("schema.mdb"));
    try {
        createNewDatabase(path);
        auto db = db::Database::open(path, db::Database::Mode::Private);
        for (const auto &r : db->query(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                                      "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid")))
            out.append({r.text("type"), r.text("name"), r.text("tbl_name"), r.text("sql")});
    } catch (const db::DbError &) {
        out.clear();
    }
    return out;
}

} // namespace dk
