#pragma once

#include <QString>

#include <map>

namespace dk {

struct RepairOutcome;

// What a salvage read of the damaged file besides its rows: the counters of
// its AUTOINCREMENT tables (the engine's sqlite_sequence), by table.
struct SalvageNotes {
    std::map<QString, qint64> counters;
};

// Copies every row of a damaged file that can be read into a new file at
// target, table by table: by the engine where it reads a table whose pages
// are sound, otherwise from the table's pages. The rows that a broken link
// of a table hides are looked for on the table pages that no tree holds; a
// row found there goes only into a table that lost rows in the range of its
// row number, and whose columns it fits. The engine's own tables (its
// statistics, the counters) are trees of their own: their rows never reach
// the program's tables. Sets out.readByPages when a table or the schema had
// to be read from the pages, and out.rowsLost when rows could not be read or
// found, or fit nowhere; throws (with out.nothingSaved) when not one table
// can be read.
void salvageInto(const QString &source, const QString &target, RepairOutcome &out, SalvageNotes &notes);

// Raises each AUTOINCREMENT counter of the file at path to the one the
// damaged file held, so that the numbers of rows that were lost are not
// handed out again; a counter is never lowered.
void keepCounters(const QString &path, const SalvageNotes &notes);

} // namespace dk
