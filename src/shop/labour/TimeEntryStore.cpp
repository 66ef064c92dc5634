#include "TimeEntryStore.h"

#include "BookingCodes.h"
#include "LabourTimes.h"

#include "shop/ChangedMeanwhile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/db/OleDate.h"

#include <tuple>

namespace dk::labour {

using db::Database;

void addEmplMinutes(Database &db, const QString &emplId, const QDate &day, int minutes)
{
    const auto row = db.first(QStringLiteral("SELECT rowid AS RID, MINUTES FROM EMPL_SUMMARY WHERE EmplNo = ? AND DATE >= ? "
                                             "AND DATE < ? ORDER BY rowid LIMIT 1"),
                              {emplId, day, day.addDays(1)});
    if (row) {
        db.exec(QStringLiteral("UPDATE EMPL_SUMMARY SET MINUTES = ? WHERE rowid = ?"),
                {row->integer(QStringLiteral("MINUTES")) + minutes, row->value(QStringLiteral("RID"))});
        return;
    }
    db.insert(QStringLiteral("EMPL_SUMMARY"), {"EmplNo", "DATE", "MINUTES"}, {emplId, day, minutes});
}

TimeEntryStore::Problem TimeEntryStore::problem(const TimeEntry &e)
{
    if (e.emplId.trimmed().isEmpty())
        return {Field::Employee, QStringLiteral("Choose the employee first.")};
    if (!e.date.isValid())
        return {Field::Date, QStringLiteral("The date is not a day of the calendar. Type it as mm/dd/yyyy.")};
    if (e.opCode.trimmed().isEmpty())
        return {Field::Operation, QStringLiteral("Choose the operation first.")};
    const std::tuple<Field, BookingCode, const QString &> codes[] = {
        {Field::Employee, BookingCode::Employee, e.emplId}, {Field::Operation, BookingCode::Operation, e.opCode}};
    for (const auto &[field, code, text] : codes)
        if (const QString why = bookingCodeProblem(code, text); !why.isEmpty())
            return {field, why};
    if (const QString why = typedTimeProblem(QStringLiteral("start time"), e.start); !why.isEmpty())
        return {Field::Start, why};
    if (const QString why = typedTimeProblem(QStringLiteral("end time"), e.end); !why.isEmpty())
        return {Field::End, why};
    return {};
}

Outcome TimeEntryStore::save(const TimeEntry &e, const QDateTime &now)
{
    if (const QString why = check(e); !why.isEmpty())
        return Outcome::refused(why);
    const QTime in = *clockTime(e.start);
    const QTime out = *clockTime(e.end);
    const int minutes = minutesBetween(in, out);
    const QString elapsed = elapsedText(minutes);
    // Employee 5 typed is booked as 05, as Employees keeps it; a text that
    // is no employee's key is booked as typed.
    const QString empl = bookedEmployee(e.emplId).value_or(e.emplId.trimmed());
    const QString &job = e.job.text();
    const QString code = e.opCode.trimmed();
    const double stamp = db::oleDate(now);
    qint64 lineId = 0;
    const Outcome saved = dos::SaveJournal::save(m_dos, [&](dos::SaveJournal &journal) {
        if (Outcome o = shop::jobStillOnFile(m_db, job, e.jobShownOnFile); !o.ok())
            return o;
        addEmplMinutes(m_db, empl, e.date, minutes);
        const QVariantList moda{e.date, empl, in, out, e.start.trimmed(), e.end.trimmed(), elapsed, job, code, 0, stamp};
        m_db.insert(QStringLiteral("MODA"),
                    {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE", "TERM",
                     "TIMESTAMP"},
                    moda);
        const qint64 modaId = m_db.lastInsertId();
        m_db.insert(
            QStringLiteral("MODASTD"),
            {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE", "TIMESTAMP"},
            {e.date, empl, in, out, e.start.trimmed(), e.end.trimmed(), elapsed, job, code, stamp});
        // In compatible mode the line is written to the job's detail file
        // below, inside this transaction: it stands there.
        m_db.insert(QStringLiteral("JOB"), {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "JOB", "CODE", "MODAID", "INDOSFILE"},
                    {e.date, empl, in, out, elapsed, job, code, modaId, m_dos.compatible});
        lineId = m_db.lastInsertId();
        if (!m_dos.compatible)
            return Outcome::done();
        // The DOS lines come from the rows just written, found by their keys.
        const db::Row modaRow = *m_db.first(QStringLiteral("SELECT * FROM MODA WHERE ID = ?"), {modaId});
        const db::Row jobRow = *m_db.first(QStringLiteral("SELECT * FROM JOB WHERE ID = ?"), {lineId});
        // A value the files cannot hold is refused before any is written;
        // a file that cannot be written is a failure. Either way the first
        // outcome that is not done is the save's, and the transaction rolls
        // back. Each write is noted in the journal before it is made.
        if (Outcome checked = dos::checkDOSTimeEntry(m_dos, empl, modaRow, job, jobRow); !checked.ok())
            return checked;
        return journal.run(modaRow, [&] {
            Outcome written = dos::writeDOSEmplMinutes(m_dos, empl, e.date, elapsed);
            if (written.ok())
                written = dos::writeDOSModaTime(m_dos, modaRow);
            if (written.ok())
                written = dos::writeDOSJobTime(m_dos, job, jobRow);
            return written;
        });
    });
    if (saved.ok())
        m_lastLine = lineId;
    return saved;
}

} // namespace dk::labour
