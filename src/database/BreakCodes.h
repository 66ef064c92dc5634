#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace dk {

namespace db { class Database; }

// The defaults of the five standard break codes, positions 1 to 5.
QString defaultBreakCode(int position);

// Fills state().breakCodes from CONCUR: position k holds the code whose
// RECNUM is k; a missing, Null or empty one takes its default, and so does
// every position when the table cannot be read. Never fails.
void loadBreakCodes(db::Database &db);
// The same from the file at dbPath, for start-up before the shared
// connection is open: every default when the file cannot be opened.
void loadBreakCodes(const QString &dbPath);

// The start-up data fixes, in one transaction: the start-shift and end-shift
// codes in CONCUR, "START"/"END" transactions in MODA rewritten to them, and
// the non-stock item 9999 in STOCK. Done, or the engine's error as a failed
// outcome with every change of the call undone.
Outcome runStartupFixes();
// The words of the fixes' failure for the user ("" when done).
QString startupFixesText(const Outcome &fixed);

} // namespace dk
