#pragma once

#include "platform/db/Database.h"

namespace dk {

// The job register JOBLOG and its archive JOBARCH.
db::TableDef jobLogLayout();
db::TableDef jobArchLayout();   // JOBLOG without DESCRIPTION

// Creates JOBLOG when missing; gives an older JOBLOG without DESCRIPTION that
// column, filled from DESC and DESC2. False after an engine error.
bool createJobLogTable(db::Database &db);
// Creates JOBARCH when missing; an existing one is left as it is.
bool createJobArchTable(db::Database &db);

} // namespace dk
