#pragma once

#include "platform/db/Database.h"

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

// The category of a stock id by the STOCKCAT rules: the largest ID whose
// STOCKID is below the id's number; 0 when none.
int stockCategory(db::Database &db, const QString &stockId);

} // namespace dk
