#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace dk::db { class Database; class Row; }

namespace dk::shop {

// What a save or a delete was refused for: the record it was to write from
// (as its entry read it, or as its view showed it) was changed or removed
// since, by another station, or in compatible mode by the DOS version
// through the refresh. Nothing was written to any store.
enum class StaleAct { Save, Delete };

// The words: who changed what ("this record", "this line"), and what
// became of the user's act. dosToo: compatible mode, where the refresh may
// have brought the DOS version's change. nowReads: the record as it stands
// now, in words, when it is still there.
QString changedMeanwhileText(const QString &what, bool removed, StaleAct act, bool dosToo, const QString &nowReads = {});
Outcome changedMeanwhile(const QString &what, bool removed, StaleAct act, bool dosToo, const QString &nowReads = {});

// Whether a row as read then holds what it holds now: each column of the
// reading the row still has; texts apart from the spaces around them (the
// refresh stores a DOS field's padding, "    " for an empty stock number,
// where a save stored ""), numbers by value. The row id (RID) is not
// compared.
bool sameRecord(const db::Row &read, const db::Row &now);

// A job another station deleted or archived: the words Order Entry uses.
QString jobGoneText(const QString &job);

// The job a save adds lines to is still on file, inside the save's
// transaction: done; refused in jobGoneText's words when the job was on
// file when the entry showed it (shownOnFile) and is no longer, or when it
// has been archived (its lines belong to the archive). A job that was not
// on file when it was shown may be booked on.
Outcome jobStillOnFile(db::Database &db, const QString &job, bool shownOnFile);

} // namespace dk::shop
