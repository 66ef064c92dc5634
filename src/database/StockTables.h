#pragma once

#include "platform/db/Database.h"

#include <QList>
#include <QPair>

namespace dk {

db::TableDef stockLayout();        // the base layout of STOCK (without CWT and NUMPARTS)
db::TableDef stockCatLayout();
db::TableDef stockMarkupLayout();

// Creates STOCK with its base layout. Engine errors are thrown to the caller.
void createStockTable(db::Database &db);

// Creates STOCKCAT when missing and seeds the eight categories while it is empty.
bool createStockCatTable(db::Database &db);
// Creates STOCKMARKUP when missing and, while it is empty, gives every stock
// item a row at 30 percent. False when the seed failed (no STOCK yet).
bool createStockMarkupTable(db::Database &db);

enum class StockUpgrade { Added, NothingToDo, NoStockTable, Failed };
// Adds CWT and NUMPARTS to STOCK. True only when this call added NUMPARTS.
bool upgradeStockTable(db::Database &db);
StockUpgrade upgradeStockColumns(db::Database &db);

// STOCKCAT's rows: each category's ID and the stock number it follows.
using StockCategories = QList<QPair<int, double>>;
StockCategories stockCategories(db::Database &db);
// The category of a stock id: the largest ID whose STOCKID is below the
// id's number (its leading number, text::leadingNumber: "0205" is 205, a
// text without a number 0); 0 when there is none.
int stockCategoryOf(const StockCategories &categories, const QString &stockId);
int stockCategory(db::Database &db, const QString &stockId);

} // namespace dk
