#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace dk::db { class Database; }

namespace dk::masterdata {

// The last step of a change of the break codes, inside the change's
// transaction on db: the further codes numbered (see renumberBreakCodes),
// then, in compatible mode, the DOS break-code file written again from
// CONCUR. A failure to write the file is said as "While saving
// <folder>concur.brk: ..." and rolls the change back.
Outcome writeBreakCodeFile(db::Database &db);

// After a change of the break codes: the shared list breakCodes is loaded
// again and the shell's open views are refreshed.
void breakCodesChanged();

// Gives the further break codes (every CONCUR row whose RECNUM is not 1 to
// 5, Null and 0 included) the numbers 6, 7, 8 ... without gaps, keeping
// their order (numbered rows by number, then the rest in the order they were
// added), with the DOS break-code file in compatible mode, in one
// transaction; then breakCodesChanged(). On a refusal or failure the rows
// keep their numbers and the file is as it was.
Outcome renumberBreakCodes();

} // namespace dk::masterdata
