#pragma once

#include "database/JobNumbers.h"
#include "dos/files/DosContext.h"
#include "platform/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace dk::db { class Database; }

namespace dk::jobs {

// One line of the archive dialog's job list.
struct ArchiveListJob {
    QString job;
    QString desc;     // the first description line
    bool closed = false;
};

// Archiving: a job's JOBLOG row goes to JOBARCH and its lines from JOB to
// JOBDETLARCH, and both leave the live tables, all or nothing: each job in a
// savepoint of its own inside a transaction that holds the jobs of a
// quarter of a second. In compatible mode each job is a save of its own,
// as any save that writes the DOS files: its DOS records move inside its
// transaction, just before its commit, each step noted in the save's
// journal first, so a DOS failure leaves both stores as they were before
// that job, and a job cut short by a kill or a power cut is archived in
// both or in neither once the next start has taken back what its journal
// names.
class JobArchive {
public:
    explicit JobArchive(db::Database &db) : m_db(db) {}

    QStringList clientIds();
    // "<All>" (exactly) lists every job; otherwise the jobs of that account.
    QList<ArchiveListJob> jobs(const QString &client);

    // Makes the archive tables and gives JOBARCH every column JOBLOG has (matched
    // by name), so that no column of a job is lost.
    Outcome prepare();

    struct RunResult {
        QStringList archived;
        QStringList skipped;   // no longer in JOBLOG
        Outcome outcome;       // the first failure, which stopped the run
        QString failedJob;
    };
    // Archives the jobs in order, as the job-number rule made their numbers; a job no longer in JOBLOG is skipped (its
    // earlier archive row kept); the first failure stops the run, the jobs
    // before it staying archived. progress is told how many jobs are done
    // after each transaction is committed (never while one is open, so that
    // it may let the window run). dos: the DOS folder and mode.
    RunResult archive(const QList<JobNumber> &jobs, const dos::Context &dos, const std::function<void(int done)> &progress = {});

    // The JOBLOG columns the archive copies.
    static QStringList archiveColumns(db::Database &db);

private:
    db::Database &m_db;
};

// "During archive of job <job> the following error was found:  <n>-<description>"
QString archiveFailureText(const QString &job, const Outcome &outcome);

// What a run of the ticked jobs came to, in words: which jobs were archived,
// which were not and why (gone from the register; the job where a failure
// stopped the run, with why, and the jobs after it, not reached).
QString archiveRunText(const JobArchive::RunResult &result, const QStringList &ticked);

} // namespace dk::jobs
