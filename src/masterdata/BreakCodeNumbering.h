#pragma once

#include "platform/Outcome.h"

namespace dk::masterdata {

// After a change of the break codes: the shared list breakCodes is loaded
// again and the shell's open views are refreshed.
void breakCodesChanged();

// Gives the further break codes (every CONCUR row whose RECNUM is not 1 to
// 5, Null and 0 included) the numbers 6, 7, 8 ... without gaps, keeping
// their order, with the DOS break-code file in compatible mode, in one
// transaction on the shared connection (BreakCodeStore::renumberWithFile);
// then breakCodesChanged(). On a refusal or failure the rows keep their
// numbers and the file is as it was.
Outcome renumberBreakCodes();

} // namespace dk::masterdata
