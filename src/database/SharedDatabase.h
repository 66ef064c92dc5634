#pragma once

namespace dk {

// Opens the shared connection (state().db) on the database file
// (state().dbPath), shared, in place of any there is: at start-up, and
// again after a repair or a full import that held the file alone. The
// program never runs on without its database unsaid: a file that cannot be
// opened goes to the error log, and the user is told why ("The database
// could not be opened again: " and the error) and asked to Retry, which
// tries again, or Cancel, which ends the program (programEnd()). True when
// the connection is open; false when the user chose to end the program.
bool openSharedDatabase();

} // namespace dk
