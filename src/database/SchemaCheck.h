#pragma once

#include "platform/db/Database.h"

namespace dk {

// At every start, before the shared database object is opened: proves the
// file can be opened and written (one TESTDB row per pass), then brings every
// table the program owns up to date. When the first pass fails and repair is
// allowed, this station's left-overs of an unfinished repair are cleared
// first, and after a failed pass the file is repaired once and checked
// again; the user is told what the repair did once that second pass has
// passed (a failed repair at once), and an engine error in that second pass
// is thrown to the caller. A file held by another station (its repair
// or import) is not damage: that error is thrown at once, with no repair.
// A file that gives a name the program needs to something else
// (NeededNames.h) is refused before anything is written: that error, and
// every error of isNoDamage(), is thrown at once, with no repair.
// False for a missing file (nothing is created), a failed repair, or an
// upgrade step that failed.
bool checkDatabase(const QString &path, bool repairAllowed);

// Whether an engine error means another station holds the file.
bool isInUseElsewhere(const db::DbError &e);
// Whether an error has a cause other than damage to the file: another
// station holds it, a cause of the system's (its folder takes no locks, no
// file left to open, a full disk), a name the program needs taken. It is
// told as itself, and no repair is tried for it.
bool isNoDamage(const db::DbError &e);

// The schema steps in their fixed order. True when none of them failed. A
// missing INV, MODA, MODATEMP or MODASTD throws, and so does a cause of the
// system's that stops a step (memory run out, a full disk: isSystemCause),
// told as itself rather than as a step the file would not take. Every step
// below holds to it.
bool upgradeDatabase(db::Database &db);
// The names of the tables the program owns, which the check makes when the
// file lacks them.
QStringList ownedTableNames();
// Makes the tables the program owns that the file lacks (and the report
// indexes), leaving the ones it has as they are. True when none failed.
bool makeMissingOwnedTables(db::Database &db);

bool upgradeInvQty(db::Database &db);
bool upgradeModaQty(db::Database &db);
// The index on MODA's operation codes that the start-up fixes look up by.
bool indexModaOpcodes(db::Database &db);
bool createRefreshingTable(db::Database &db);
db::TableDef testDbLayout();
db::TableDef refreshingLayout();

// Changes a column's type in place, keeping its position, its data, its rules
// and its indexes. typeName is a word of the data-definition language
// ("DOUBLE", "CURRENCY", "LONG", "TEXT(20)" ...). Done, or why not.
Outcome alterFieldType(db::Database &db, const QString &table, const QString &field, const QString &typeName);
// The same on the database file at dbPath.
Outcome alterFieldType(const QString &dbPath, const QString &table, const QString &field, const QString &typeName);

} // namespace dk
