#pragma once

#include "database/JobNumbers.h"
#include "dos/files/DosContext.h"
#include "platform/Outcome.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace dk::db { class Database; }

namespace dk::labour {

// One labour booking of the time card, as typed; the job as the job-number
// rule made it.
struct TimeEntry {
    QString emplId;
    QDate date;
    JobNumber job;
    QString opCode;
    QString start;   // "hh:mm"
    QString end;     // "hh:mm"; before the start: the next day
    // The job was on file when the time card showed it: the booking rests
    // on it, and is refused when another station has deleted or archived
    // it since. A job not on file may be booked on (a job entered later).
    bool jobShownOnFile = false;
};

// The time card's time entry: the employee's minutes of the day
// (EMPL_SUMMARY), one transaction in MODA with its copy in MODASTD, and the
// labour line in JOB linked to that transaction, all in one transaction;
// in compatible mode the minutes file, the day file of the entry's date and
// the job's detail file are written inside it, just before the commit, and
// any failure undoes the database work and takes the DOS writes back. The
// DOS writes are noted in the save's journal (dos::SaveJournal) before they
// are made, so that the next refresh takes back those of a save cut short.
class TimeEntryStore {
public:
    // dos: the DOS folder and mode; the writers work on this store's connection.
    TimeEntryStore(db::Database &db, const dos::Context &dos) : m_db(db), m_dos(dos.on(db)) {}

    // The part of an entry that a refusal of it is about.
    enum class Field { None, Employee, Date, Operation, Start, End };
    struct Problem {
        Field field = Field::None;
        QString text; // "" when the entry can be booked
    };
    // Why an entry cannot be booked, and which of its values is at fault.
    static Problem problem(const TimeEntry &entry);
    // The message for an entry that cannot be booked, or "".
    static QString check(const TimeEntry &entry) { return problem(entry).text; }
    // now: the moment of saving (the transaction's time stamp).
    Outcome save(const TimeEntry &entry, const QDateTime &now);
    // JOB.ID of the last line saved.
    qint64 lastLineId() const { return m_lastLine; }

private:
    db::Database &m_db;
    dos::Context m_dos;
    qint64 m_lastLine = 0;
};

// Adds minutes (negative to take them off) to an employee's day in
// EMPL_SUMMARY: the first row of that employee and day, or a new one.
void addEmplMinutes(db::Database &db, const QString &emplId, const QDate &day, int minutes);

} // namespace dk::labour
