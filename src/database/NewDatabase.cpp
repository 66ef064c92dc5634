/*
 * Makes the program's schema in a database. createNewDatabase makes the file and passes it to
 * makeNewSchema, which runs addMissingTables and then upgradeDatabase in one transaction, and
 * commits only when both report success. addMissingTables makes any absent suite tables, then
 * STOCK and TESTDB, then the owned tables, and reports the names that are new.
 */
#include "NewDatabase.h"

#include "SchemaCheck.h"
#include "StockTables.h"
#include "SuiteTables.h"

#include "platform/db/Database.h"
#include "platform/db/SqlNames.h"

namespace dk {

using namespace db;

void createNewDatabase(const QString &path)
{
    auto db = Database::create(path);
    makeNewSchema(*db);
}

void makeNewSchema(Database &db)
{
    Transaction t(db);
    bool made = false;
    addMissingTables(db, &made);
    if (!made || !upgradeDatabase(db))
        throw DbError(err::General, QStringLiteral("The new database could not be given all its tables."));
    t.commit();
}

QStringList addMissingTables(Database &db, bool *allMade)
{
    QStringList before;
    // Both lists are compared by sqlNameKey, so a table that was already there is never listed as
    // made.
    for (const QString &name : db.tableNames())
        before << sqlNameKey(name);
    for (const auto &layout : suiteLayouts())
        if (!db.hasTable(layout.name))
            db.createTable(layout);
    if (!db.hasTable(QStringLiteral("STOCK")))
        createStockTable(db);
    if (!db.hasTable(QStringLiteral("TESTDB")))
        db.createTable(testDbLayout());
    const bool owned = makeMissingOwnedTables(db);
    if (allMade)
        *allMade = owned;
    QStringList made;
    for (const QString &name : db.tableNames())
        if (!before.contains(sqlNameKey(name)))
            made << name;
    return made;
}

} // namespace dk
