#pragma once

#include "ProgramSchema.h"

#include <QList>
#include <QString>

#include <map>

namespace dk {

struct RepairOutcome;

// What a salvage read of the damaged file besides its rows: the counters of
// its numbered (AUTOINCREMENT) tables (the engine's sqlite_sequence), by
// table, and whether they could be read whole; and its views and triggers,
// to be made once every row and index of the copy is final (makeViewsAndTriggers).
struct SalvageNotes {
    std::map<QString, qint64> counters;
    bool countersWhole = true;
    QList<SchemaObject> viewsAndTriggers;
};

// Copies every row of a damaged file that can be read into a new file at
// target, table by table: by the engine where the census of the file's
// pages finds a table's tree whole, otherwise from the pages the census
// gives the table (PageSalvage). Every row the file holds is accounted for
// (SalvageLedger): the rows not carried over, by table, go into out.lost.
// Sets out.readByPages when a table or the schema had to be read from the
// pages; throws (with out.nothingSaved) when not one table can be read.
// The file's schema text is made only where it is the statement that makes
// its own entry (isOwnCreateStatement); the others are named in
// out.textsNotRun. The indexes of the program's schema (program) that the
// file lacks are made too.
void salvageInto(const QString &source, const QString &target, const QList<SchemaObject> &program, RepairOutcome &out,
                 SalvageNotes &notes);

// Makes the views and triggers a salvage read, in a copy whose rows and
// indexes are final, so that no trigger acts within the repair. What could
// not be made is named in out.objectsNotMade.
void makeViewsAndTriggers(const QString &path, const SalvageNotes &notes, RepairOutcome &out);

// Sets the counters of the numbered tables of the file at path, so that no
// number a lost row held is handed out again: each is raised to the one
// the damaged file held when those could be read whole; otherwise to the
// highest number found in its table and in every column that holds its
// numbers (out.countersRebuilt). A counter is never lowered.
void keepCounters(const QString &path, const SalvageNotes &notes, RepairOutcome &out);

} // namespace dk
