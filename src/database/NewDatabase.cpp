#include "NewDatabase.h"

#include "SchemaCheck.h"
#include "StockTables.h"
#include "SuiteTables.h"

#include "platform/db/Database.h"

namespace dk {

using namespace db;

void createNewDatabase(const QString &path)
{
    auto db = Database::create(path);
    Transaction t(*db);
    for (const auto &layout : suiteLayouts())
        db->createTable(layout);
    createStockTable(*db);
    db->createTable(testDbLayout());
    if (!upgradeDatabase(*db))
        throw DbError(err::General, QStringLiteral("The new database could not be given all its tables."));
    t.commit();
}

} // namespace dk
