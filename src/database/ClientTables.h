#pragma once

#include "platform/db/Database.h"

namespace dk {

db::TableDef clientLayout();
db::TableDef salesmenLayout();

// Creates CLIENT when missing; brings an older one up to date: its field
// rules applied again and the four past-due amounts made Currency, keeping
// their amounts. True unless the table could not be created or read.
bool createClientTable(db::Database &db);
// Creates SALESMEN when missing; brings an older one's text rules up to date
// and adds a field it lacks.
bool createSalesmenTable(db::Database &db);

} // namespace dk
