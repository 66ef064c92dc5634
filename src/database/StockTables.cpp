/*
 * Defines the layouts of STOCK, STOCKCAT and STOCKMARKUP, with the steps that create, seed and
 * upgrade them and the lookup of a stock id's category. Each create or upgrade step first checks
 * what the file already has, so running it again on a later start changes nothing once its work is
 * done. Engine errors go through rethrowSystemCause and otherwise turn into false or Failed.
 * stockCategories reads STOCKCAT once into a list, and stockCategoryOf works on that list alone,
 * so many ids can be placed without a query for each.
 */
#include "StockTables.h"
#include "platform/db/RowInserter.h"
#include "platform/text/Numbers.h"

namespace dk {

using namespace db;

TableDef stockLayout()
{
    TableDef t;
    t.name = QStringLiteral("STOCK");
    // num makes a text field of 50 that takes empty text. Given dflt, its default becomes a quoted
    // literal: "0" gives "\"0\"".
    auto num = [](const char *n, const char *dflt = nullptr) {
        FieldDef f = FieldDef::text(n, 50).zeroLength();
        if (dflt)
            f.defaultValue = QStringLiteral("\"%1\"").arg(QLatin1String(dflt));
        return f;
    };
    auto zl = [](const char *n, int size) { return FieldDef::text(n, size).zeroLength(); };
    t.fields << FieldDef::of("RECORD", FieldType::Integer);
    for (const char *f : {"WTSHEET", "BASISWT", "OPTPERCMU", "BINDEFFPERC", "MINCTNREORDER", "PRESSEFFPERC", "CALIPER",
                          "THOUSPERCTN", "COST1RATE", "COST2RATE", "COST3RATE"})
        t.fields << num(f);
    t.fields << num("AVAIL", "0")
             << FieldDef::text("STOCKID", 4).req()
             << zl("DESC", 22) << zl("SIZE", 13) << zl("COLOR", 7) << zl("COAT", 1) << zl("BRAND", 10)
             << zl("SKU", 8) << zl("VENDORCODE", 2) << zl("CODE2", 2) << zl("LOCATION", 4)
             << num("ONORDER") << num("USED", "0")
             << FieldDef::of("COST1IND", FieldType::Integer)
             << FieldDef::of("COST2IND", FieldType::Integer)
             << FieldDef::of("COST3IND", FieldType::Integer);
    for (const char *m : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"})
        t.fields << num(m, "0");
    // The third member set to true makes STOCKID the primary key.
    t.indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("STOCKID")}, true};
    return t;
}

TableDef stockCatLayout()
{
    TableDef t;
    t.name = QStringLiteral("STOCKCAT");
    t.fields << FieldDef::of("ID", FieldType::Integer).req() << FieldDef::of("STOCKID", FieldType::Integer).req();
    // Both indexes are unique (the fourth member) and neither is primary.
    t.indexes << IndexDef{QStringLiteral("ID"), {QStringLiteral("ID")}, false, true}
              << IndexDef{QStringLiteral("STOCKID"), {QStringLiteral("STOCKID")}, false, true};
    return t;
}

TableDef stockMarkupLayout()
{
    TableDef t;
    t.name = QStringLiteral("STOCKMARKUP");
    t.fields << FieldDef::text("STOCKID", 4).req() << FieldDef::of("MARKUP", FieldType::Single);
    t.indexes << IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("STOCKID")}, true};
    return t;
}

void createStockTable(Database &db)
{
    db.createTable(stockLayout());
}

bool createStockCatTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("STOCKCAT")))
            db.createTable(stockCatLayout());
        // Any row at all stops the seed, so rows already in the table, edited or not, are never
        // replaced or added to.
        if (db.scalar(QStringLiteral("SELECT count(*) FROM STOCKCAT")).toInt() > 0)
            return true;
        static const int seed[8][2] = {{1, 1}, {2, 898}, {3, 899}, {4, 900}, {5, 901}, {6, 995}, {7, 996}, {8, 999}};
        Transaction t(db);
        // All eight rows go in under one transaction, committed only after the last insert.
        db::RowInserter insert(db, QStringLiteral("STOCKCAT"), {"ID", "STOCKID"});
        for (const auto &row : seed)
            insert.add({row[0], row[1]});
        t.commit();
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

bool createStockMarkupTable(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("STOCKMARKUP")))
            db.createTable(stockMarkupLayout());
        if (db.scalar(QStringLiteral("SELECT count(*) FROM STOCKMARKUP")).toInt() > 0)
            return true;
        if (!db.hasTable(QStringLiteral("STOCK")))
            return false; // nothing to seed from yet; the next start tries again
        // One row per STOCK row. When STOCK has no rows, STOCKMARKUP stays empty and the seed runs
        // again on the next start.
        db.exec(QStringLiteral("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) SELECT STOCKID, 30 FROM STOCK"));
        return true;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

StockUpgrade upgradeStockColumns(Database &db)
{
    try {
        if (!db.hasTable(QStringLiteral("STOCK")))
            return StockUpgrade::NoStockTable;
        // CWT is added on its own, outside the transaction and before the NUMPARTS test. A file
        // that has NUMPARTS but lacks CWT still gets CWT, and the answer is then NothingToDo.
        if (!db.hasField(QStringLiteral("STOCK"), QStringLiteral("CWT")))
            db.addField(QStringLiteral("STOCK"), FieldDef::of("CWT", FieldType::YesNo));
        // NUMPARTS marks that the fill below has run, so the fill runs only in the call that adds
        // the column.
        if (db.hasField(QStringLiteral("STOCK"), QStringLiteral("NUMPARTS")))
            return StockUpgrade::NothingToDo;
        Transaction t(db);
        db.addField(QStringLiteral("STOCK"), FieldDef::of("NUMPARTS", FieldType::Integer));
        // Every row starts at 1, and the next statement overrides the matching rows. "3/P BOND"
        // has "/P " at positions 2 to 4 and the digit 3, so it gets 3. "12/P" fails the "/P " test
        // and keeps 1.
        db.exec(QStringLiteral("UPDATE STOCK SET NUMPARTS = 1"));
        // A description of one digit, "/P", a blank and more: the digit is the number of parts.
        db.exec(QStringLiteral(
            "UPDATE STOCK SET NUMPARTS = CAST(SUBSTR(\"DESC\", 1, 1) AS INTEGER) "
            "WHERE UPPER(SUBSTR(\"DESC\", 2, 3)) = '/P ' AND SUBSTR(\"DESC\", 1, 1) BETWEEN '0' AND '9'"));
        t.commit();
        return StockUpgrade::Added;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return StockUpgrade::Failed;
    }
}

bool upgradeStockTable(Database &db)
{
    return upgradeStockColumns(db) == StockUpgrade::Added;
}

StockCategories stockCategories(Database &db)
{
    StockCategories categories;
    db.forEach(QStringLiteral("SELECT ID, STOCKID FROM STOCKCAT"), {}, [&](const Row &r) {
        // Rows with a null ID or STOCKID are left out of the list.
        if (!r.isNull(QStringLiteral("ID")) && !r.isNull(QStringLiteral("STOCKID")))
            categories << qMakePair(int(r.integer(QStringLiteral("ID"))), r.number(QStringLiteral("STOCKID")));
        return true;
    });
    return categories;
}

int stockCategoryOf(const StockCategories &categories, const QString &stockId)
{
    const double value = text::leadingNumber(stockId);
    int best = 0;
    // The test is strictly below, and the largest ID wins whatever the list's order. With rows (1,
    // 1) and (2, 500), "0500" gives 1, "0501" gives 2, and "0001" gives 0.
    for (const auto &[id, after] : categories)
        if (after < value && id > best)
            best = id;
    return best;
}

int stockCategory(Database &db, const QString &stockId)
{
    // Reads all of STOCKCAT on each call. For many ids, call stockCategories once and use
    // stockCategoryOf.
    return stockCategoryOf(stockCategories(db), stockId);
}

} // namespace dk
