#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace dk::masterdata {

// After a change of the break codes: in compatible mode the DOS break-code
// file is written again from CONCUR, then the shared list gBreakCodes is
// loaded again and the shell's open views are refreshed.
void breakCodesChanged();

// Gives the further break codes (every CONCUR row whose RECNUM is not 1 to
// 5, Null and 0 included) the numbers 6, 7, 8 ... without gaps, keeping
// their order (numbered rows by number, then the rest in the order they were
// added), in one transaction; then breakCodesChanged(). On a refusal or
// failure the rows keep their numbers.
Outcome renumberBreakCodes();

} // namespace dk::masterdata
