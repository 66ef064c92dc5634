#pragma once

#include "ProgramSchema.h"

namespace dk {

// Whether a schema entry's text is the statement that makes that very
// entry: CREATE [UNIQUE] <its kind> [IF NOT EXISTS] [main.]<its name>, then
// a table's column list, an index's ON, a view's AS or column list; or, for
// a table, CREATE VIRTUAL TABLE [IF NOT EXISTS] [main.]<its name> USING. The
// text of a damaged or hostile file is data: any other text (another
// statement, an object of another kind or name, a temporary one, a table
// made from a query) is never run.
bool isOwnCreateStatement(const SchemaObject &o);
// Whether it is that statement for a virtual table (one whose module keeps
// its data in tables of its own, its shadow tables).
bool isVirtualTableStatement(const SchemaObject &o);

} // namespace dk
