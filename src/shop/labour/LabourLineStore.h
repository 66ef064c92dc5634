#pragma once

#include "database/JobNumbers.h"
#include "shop/ChangedMeanwhile.h"
#include "shop/RecordEditor.h"
#include "dos/files/DosContext.h"
#include "platform/Outcome.h"
#include "platform/db/Row.h"

#include <QDate>
#include <QString>
#include <optional>

namespace dk::db { class Database; }

namespace dk::labour {

// The values of one line of JOB as the labour-line editor shows them.
struct LineValues {
    QString emplId;
    QDate date;
    QString start;    // "hh:mm"
    QString end;      // "hh:mm"
    QString elapsed;  // "hh:mm"
    QString code;     // operation code, material code or quantity
};

// One line of a job: a labour line (kind 0) or a row of a material booking
// (kind 1 the material code, kind 2 the quantity).
struct LabourLine {
    qint64 id = 0;       // JOB.ID; 0 for a new line
    QString job;
    int kind = 0;
    LineValues values;
    bool inDosFiles = false; // INDOSFILE: the line stands in the DOS files
};

// The lines of a job in JOB and the transactions in MODA that mirror them.
// A line names its transaction by key (JOB.MODAID = MODA.ID): editing a line
// updates that transaction, deleting the line deletes it, and the minutes of
// EMPL_SUMMARY move by the difference. A line written before lines were
// linked finds its transaction once by its stored values, among the
// transactions no other line of the job names, and is linked to it then;
// two identical bookings therefore stay two.
//
// A material booking (a material-code row and the quantity row after it)
// is one booking with one transaction and one day line: a row saved with
// another employee, date or times carries the other row with it, in JOB
// and in the detail file, and a row deleted takes the other with it.
//
// A line's save and delete are each one road, whoever asks for them: one
// BEGIN IMMEDIATE transaction, with the DOS write-back of compatible mode
// inside just before the commit, noted in the save's journal (a failure or
// a kill leaves both stores as they were). In compatible mode the write-back
// writes the line into the job's detail file and the day file, over the
// line they hold when it stands there (a line given another date leaves
// the day file of its old date as its delete would, so that it stands in
// one day file), and each employee's minutes file moves by the labour lines
// the day files gain and lose; a line written
// into the detail file is marked as standing there (INDOSFILE), so that a
// refresh deletes it once the DOS version drops it. A line that does not
// stand there (booked while compatible mode was off) goes into them as a
// new line when it is corrected, and its delete leaves them as they are:
// it is never taken for a line of the files that only has its values.
class LabourLineStore {
public:
    // Where a save or a delete stopped, as a record editor's save says it:
    // the line's values, the rows of the tables, the DOS write-back, or the
    // transaction itself (begun or committed).
    using Step = shop::RecordEditor::Step;

    explicit LabourLineStore(db::Database &db) : m_db(db) {}

    // The numbers of the jobs on file, trimmed, in order.
    QStringList jobNumbers();
    // The job's header: JOB, ACCTNAME, DESC, STOCK ("id - description"),
    // STARTDATE, PROOFDATE, DUEDATE, QTY, ESTCOST.
    std::optional<db::Row> header(const QString &job);
    // The statement and values of a job's lines, oldest first; each row
    // carries its ID as RID.
    static QString linesSql();
    db::Rows lines(const QString &job);
    std::optional<LabourLine> line(qint64 id);
    // A line as a row of JOB holds it (a row of lines() or SELECT * FROM JOB).
    static LabourLine fromRow(const db::Row &row);

    // The message for values that cannot be stored, or "".
    static QString check(const LineValues &v);

    // Saves the line of job (a new one when line.id is 0, which then
    // receives its ID; else over the line as stored, before). dos: the DOS
    // folder and mode; the writers work on this store's connection.
    // stoppedAt, when given, says where a save that was not done stopped.
    // A line that another station changed or deleted since the entry read
    // it (before) is refused (Outcome::stale); so is a line of a job that
    // was on file when the entry showed it (jobShownOnFile) and that
    // another station has deleted or archived since, and a line of an
    // archived job.
    Outcome save(const JobNumber &job, LabourLine &line, const LabourLine &before, const dos::Context &dos,
                 Step *stoppedAt = nullptr, bool jobShownOnFile = true);
    // Deletes the line, the other row of a material booking with it, their
    // transaction and its minutes. shown: the line as its view showed it;
    // a line another station changed or deleted since is not deleted
    // (Outcome::stale).
    Outcome remove(qint64 id, const dos::Context &dos, Step *stoppedAt = nullptr,
                   const std::optional<LabourLine> &shown = std::nullopt);

    // Whether two readings of a line hold the same line (its job, kind and values).
    static bool sameLine(const LabourLine &a, const LabourLine &b);
    // A line in words: "employee 05, 03/14/2026, 08:00 to 09:30 (01:30), 01002".
    static QString lineText(const LabourLine &l);

    // Whether an employee of that id is on file (EMPLOYEES).
    bool employeeOnFile(const QString &emplId);

    // The material booking's other row, or nullopt.
    std::optional<LabourLine> partner(const LabourLine &line);

    // A job's delete takes what deleting each of its lines takes. Inside
    // the caller's transaction: every line of the job goes as remove takes
    // it (the other row of a material booking with it, their transaction,
    // the employee's minutes); the lines deleted, as they were stored, for
    // deleteDos. Throws dk::Error.
    QList<LabourLine> deleteJobLines(const QString &job);
    // The DOS write-back of deleted lines (compatible mode): each line the
    // DOS files hold leaves its job's detail file and its day file, and the
    // employee's minutes file moves by what the day file lost.
    static Outcome deleteDos(const dos::Context &dos, const QList<LabourLine> &deleted);

private:
    // The other row of a material booking that the save of one row carried
    // with it: as it was stored, and as it is now.
    struct CarriedRow {
        LabourLine was, now;
    };
    // Inside the save's transaction: the line, its transaction in MODA and
    // the employee's minutes in EMPL_SUMMARY; the other row of a material
    // booking takes the line's employee, date and times (carried: that row,
    // when it changed). Throws dk::Error.
    void writeLine(const JobNumber &job, LabourLine &line, const LabourLine &before, std::optional<CarriedRow> &carried);
    // Inside the delete's transaction; the lines deleted, as they were stored.
    QList<LabourLine> deleteLine(qint64 id);
    // The DOS write-back of a saved line. stood: the line as stored stands
    // in the DOS files.
    static Outcome writeDos(const dos::Context &dos, const LabourLine &line, const LabourLine &before, bool stood,
                            const std::optional<CarriedRow> &carried);
    qint64 linkedTransaction(const LabourLine &before, const std::optional<LabourLine> &partnerLine);
    // Inside a save's or delete's transaction: done when the line stands
    // now (now) as its entry read it or its view showed it (shown); else
    // stale, in words that say who changed or removed it.
    Outcome unchanged(const LabourLine &shown, const std::optional<LabourLine> &now, shop::StaleAct act, bool compatible);

    db::Database &m_db;
};

} // namespace dk::labour
