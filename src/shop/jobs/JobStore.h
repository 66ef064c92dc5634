#pragma once

#include "JobRecord.h"

#include "database/JobNumbers.h"

#include "dos/files/DosContext.h"
#include "platform/Outcome.h"
#include "platform/db/Row.h"

#include <QString>

#include <optional>
#include <utility>

namespace dk::db { class Database; }

namespace dk::jobs {

// The job register's reads and writes of JOBLOG and the job's lines in JOB.
// No widgets: the job-entry view and the tests call it alike, on the
// connection they hand it, with the break job (the fifth break code written
// as a job number), which no new job is given.
class JobStore {
public:
    JobStore(db::Database &db, QString breakJob) : m_db(db), m_breakJob(std::move(breakJob)) {}

    // What is wrong with a job before it is written ("" when nothing): a
    // job number that is not eight digits, a text too long for its column,
    // a due date before the start date.
    static QString checkJob(const JobRecord &job);
    // The first of those: what is wrong with the job number of a job before
    // it is written ("" when nothing): empty, or not in its stored form of
    // eight digits.
    static QString checkJobNumber(const QString &job);

    // Writes a job in one transaction. number: the number the job is
    // written under, as the job-number rule made it; storedJob: the number
    // the job is stored under, none for a new job. A new job without a
    // number draws the next one inside the same transaction, so a refused
    // save uses no number up. The number of a stored job cannot change (its
    // lines, transactions and DOS files carry it). The record's own job text
    // is the form's: the store writes the number. rid receives the row's
    // rowid, written the job's number.
    Outcome saveJob(const JobRecord &job, const std::optional<JobNumber> &number, const std::optional<JobNumber> &storedJob,
                    qint64 *rid = nullptr, QString *written = nullptr);
    // The write itself, inside the caller's transaction: done, or refused
    // with the message (the caller rolls back); throws db::DbError for a
    // failure. A number drawn skips breakJob.
    static Outcome writeJob(db::Database &db, JobRecord job, const std::optional<JobNumber> &number,
                            const std::optional<JobNumber> &storedJob, const QString &breakJob, qint64 *rid,
                            QString *written = nullptr);

    // The job of row rid as the write left it into the DOS job register
    // (compatible mode; outside it nothing is written), inside the caller's
    // transaction just before its commit: a refusal or failure rolls the
    // save back.
    static Outcome writeJobToDos(db::Database &db, qint64 rid, const dos::Context &dos);

    // Deletes a job with its labour and material lines in one transaction:
    // each line goes as the labour-line editor's delete takes it (its
    // transaction in MODA, its employee's minutes in EMPL_SUMMARY), so that
    // a new job of the number starts at nothing. In compatible mode (dos)
    // the job leaves the DOS files inside it, just before the commit (its
    // register record and detail file, its lines' day lines and minutes),
    // and a DOS failure rolls the database back. shown:
    // the job's JOBLOG row as its view showed it; a job another station
    // deleted since, or in compatible mode changed since, is not deleted
    // (Outcome::stale), as a save of it from that view would not be made.
    Outcome deleteJob(const JobNumber &job, const dos::Context &dos, const std::optional<db::Row> &shown = std::nullopt);
    // Inside a transaction: done when the job's row stands as shown.
    static Outcome unchangedSinceShown(db::Database &db, const JobNumber &job, const db::Row &shown, bool compatible);

    int jobCount();
    bool jobExists(const QString &job);

    // What a delete of the job takes with it: its labour lines and its
    // material bookings (two rows of JOB each).
    struct JobLines {
        int labour = 0;
        int material = 0;
    };
    JobLines linesOf(const QString &job);
    // Those in words for the delete's question: "Its 5 labour lines and 2
    // material bookings are deleted with it.", "It has no labour or
    // material lines."
    static QString linesWords(const JobLines &lines);

private:
    db::Database &m_db;
    QString m_breakJob;
};

} // namespace dk::jobs
