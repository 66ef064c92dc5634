#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

namespace dk::dosimport {

class LoadWrites;

// Brings MODA in step with a day's transaction file: every line of the file
// that MODA lacks for that date is added (lines are compared by their fields,
// so a line standing twice in the file stands twice in MODA); rows of the
// date that the file does not hold stay (the terminals write MODA too).
// Throws DosError or DbError.
void syncDayFile(db::Database &db, const QString &file, const QDate &day);
// The same of the file's bytes, already read, its writes made through
// writes; name names the file in errors.
void syncDayLines(db::Database &db, LoadWrites &writes, const QString &name, const QByteArray &bytes, const QDate &day);

// The job numbers a day's transaction file books to, each once (a line
// booked to no job number names no job).
QStringList dayFileJobs(const QByteArray &bytes);

// Brings JOB in step with a job's detail file: lines the table lacks are
// added, and with removeSurplus, rows the file held (INDOSFILE) and no
// longer holds are removed; a row the file never held stays. Rows that
// match keep their identity and are marked as held. A header that names
// records the file does not hold, or a line whose date or times do not
// read, is a damaged file (DosError) and nothing is changed.
void syncDetailFile(db::Database &db, const QString &file, const QString &job, bool removeSurplus);
// The same of the file's bytes, already read, its writes made through
// writes; name names the file in errors. Returns the number of lines the
// file holds: with removeSurplus, the job's held lines once the writes are
// made (heldLines).
int syncDetailRecords(db::Database &db, LoadWrites &writes, const QString &name, const QByteArray &bytes, const QString &job,
                       bool removeSurplus);
// How many of the job's rows in JOB stand as lines of its detail file (INDOSFILE).
qint64 heldLines(db::Database &db, const QString &job);

} // namespace dk::dosimport
