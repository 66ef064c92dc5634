/*
 * Gives each database test a new shop in its temporary folder, and tears the shop down before the
 * services. It renders a database's tables, fields, indexes and row counts as one text so that
 * tests can compare the database before and after. It also builds an older database that holds
 * only the suite layouts and the stock table.
 */
#include "DatabaseFixture.h"
#include "ShopState.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/StockTables.h"
#include "database/SuiteTables.h"

namespace dk::test {

void DatabaseTest::SetUp()
{
    ServicesTest::SetUp();
    // The shop is made only once the services are up, and TearDown undoes the two in reverse
    // order.
    useNewShop(dir(), false);
}

void DatabaseTest::TearDown()
{
    forgetShop();
    ServicesTest::TearDown();
}

QString DatabaseTest::snapshot(const QStringList &skipRowsOf) const
{
    auto db = open();
    QString out;
    for (const auto &t : db->tableNames()) {
        const db::TableDef def = db->tableDef(t);
        out += t + ':';
        for (const auto &f : def.fields)
            out += QStringLiteral("%1/%2/%3/%4/%5/%6,").arg(f.name, db::fieldTypeName(f.type)).arg(f.size).arg(f.required).arg(f.allowZeroLength).arg(f.defaultValue);
        for (const auto &i : def.indexes)
            out += QStringLiteral("[%1:%2:%3:%4]").arg(i.name, i.fields.join('+')).arg(i.primary).arg(i.unique);
        if (!skipRowsOf.contains(t))
            out += QStringLiteral(" rows=%1").arg(db->scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t)).toInt());
        out += '\n';
    }
    return out;
}

void makeBareDatabase(const QString &path)
{
    auto db = db::Database::create(path);
    for (const auto &layout : suiteLayouts())
        db->createTable(layout);
    createStockTable(*db);
}

} // namespace dk::test
