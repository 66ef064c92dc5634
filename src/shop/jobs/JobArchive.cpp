#include "JobArchive.h"

#include "JobNumbers.h"

#include "database/JobTables.h"
#include "database/LabourTables.h"
#include "dos/files/DosFiles.h"
#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/db/SchemaSql.h"

#include <QElapsedTimer>

namespace dk::jobs {

namespace {

QString quoted(const QString &name) { return db::schema_sql::quoteIdent(name); }

} // namespace

QStringList JobArchive::clientIds()
{
    QStringList ids;
    m_db.forEach(QStringLiteral("SELECT CLIENTID FROM CLIENT ORDER BY CLIENTID"), {}, [&](const db::Row &r) {
        ids << r.text(QStringLiteral("CLIENTID"));
        return true;
    });
    return ids;
}

QList<ArchiveListJob> JobArchive::jobs(const QString &client)
{
    QList<ArchiveListJob> list;
    auto add = [&](const db::Row &r) {
        list.push_back({r.text(QStringLiteral("JOB")), r.text(QStringLiteral("DESC")), r.integer(QStringLiteral("STATUS")) == 1});
        return true;
    };
    if (client == QStringLiteral("<All>"))
        m_db.forEach(QStringLiteral("SELECT JOB, \"DESC\", STATUS FROM JOBLOG ORDER BY JOB"), {}, add);
    else
        m_db.forEach(QStringLiteral("SELECT JOB, \"DESC\", STATUS FROM JOBLOG WHERE ACCTNO = ? ORDER BY JOB"), {client}, add);
    return list;
}

Outcome JobArchive::prepare()
{
    try {
        if (!createJobArchTable(m_db) || !createJobDetlArchTable(m_db))
            return Outcome::refused(QStringLiteral("Could not create archive structures."));
        const db::TableDef log = m_db.tableDef(QStringLiteral("JOBLOG"));
        for (db::FieldDef f : log.fields) {
            if (m_db.hasField(QStringLiteral("JOBARCH"), f.name))
                continue;
            f.required = false;
            m_db.addField(QStringLiteral("JOBARCH"), f);
        }
        if (m_db.hasField(QStringLiteral("JOBARCH"), QStringLiteral("PRINTSTATUS")))
            m_db.exec(QStringLiteral("UPDATE JOBARCH SET PRINTSTATUS = 0 WHERE PRINTSTATUS IS NULL"));
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

QStringList JobArchive::archiveColumns(db::Database &db)
{
    QStringList columns;
    for (const db::FieldDef &f : db.tableDef(QStringLiteral("JOBLOG")).fields)
        if (db.hasField(QStringLiteral("JOBARCH"), f.name))
            columns << quoted(f.name);
    return columns;
}

namespace {

// The statements that move one job, made once for a run.
struct JobMoves {
    JobMoves(db::Database &db, const QStringList &columns)
        : row(db.prepare(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = ?"))),
          dropArchived(db.prepare(QStringLiteral("DELETE FROM JOBARCH WHERE JOB = ?"))),
          archive(db.prepare(QStringLiteral("INSERT INTO JOBARCH (%1) SELECT %1 FROM JOBLOG WHERE JOB = ?").arg(columns.join(QStringLiteral(", "))))),
          dropJob(db.prepare(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = ?"))),
          archiveLines(db.prepare(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                                 "SELECT JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB WHERE JOB = ?"))),
          dropLines(db.prepare(QStringLiteral("DELETE FROM JOB WHERE JOB = ?")))
    {
    }
    db::Statement row, dropArchived, archive, dropJob, archiveLines, dropLines;
};

// The job's rows moved to the archive, in the caller's transaction; a job
// gone from the register is refused (*gone) and nothing moves. Throws
// db::DbError.
Outcome moveRows(JobMoves &moves, const QString &job, bool *gone, db::Rows *row)
{
    *row = moves.row.query({job});
    if (row->isEmpty()) {
        *gone = true;
        return Outcome::refused(QStringLiteral("Job %1 is no longer in the job register; it was not archived again.").arg(job));
    }
    moves.dropArchived.exec({job});
    moves.archive.exec({job});
    moves.dropJob.exec({job});
    moves.archiveLines.exec({job});
    moves.dropLines.exec({job});
    return Outcome::done();
}

// One job in a savepoint of the caller's transaction (stand-alone).
Outcome moveJob(db::Database &db, JobMoves &moves, const QString &job, bool *gone)
{
    *gone = false;
    try {
        db::Transaction t(db);
        db::Rows row;
        if (const Outcome o = moveRows(moves, job, gone, &row); !o.ok())
            return o;
        t.commit();
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

// One job of compatible mode, saved as any save that writes the DOS files
// is: its rows moved in a transaction of its own, its DOS steps made last,
// just before the commit, each noted in the save's journal first (the
// record into "Job.his", out of "job.log", the detail file moved to
// ".his"), all of them on the disk before the commit, the commit on the
// disk before the journal goes. A job cut short anywhere is archived in
// both stores or in neither once the next start has taken back what the
// journal names.
Outcome moveJobWithDosFiles(db::Database &db, const dos::Context &dos, JobMoves &moves, const QString &job, bool *gone)
{
    *gone = false;
    return dos::SaveJournal::save(dos.on(db), [&](dos::SaveJournal &journal) {
        db::Rows row;
        if (const Outcome o = moveRows(moves, job, gone, &row); !o.ok())
            return o;
        const dos::Context here = dos.on(db);
        return journal.run([&] {
            if (const Outcome o = dos::writeDOSJobHis(here, row.first()); !o.ok())
                return o;
            if (const Outcome o = dos::deleteDOSJobLog(here, job); !o.ok())
                return o;
            return dos::archiveDOSJobDetail(here, job);
        });
    });
}

// How long one transaction of a run may hold the database before it is
// committed: other stations wait no longer than this for their saves, and
// the window is told how far the run has come between transactions, never
// inside one.
constexpr qint64 kBatchMilliseconds = 250;

// A connection of the run's own to the same file, set for moving many rows:
// the savepoints' copies of the pages they change kept in memory (a job
// changes a thousand pages of the indexes), room in the cache for the pages
// of a transaction, and the log folded into the file once at the end rather
// than after every transaction. (These settings would stay on the connection
// handed down, and setting the temporary store drops its temporary views.)
std::unique_ptr<db::Database> bulkConnection(const QString &file)
{
    auto db = db::Database::open(file);
    db->exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    db->exec(QStringLiteral("PRAGMA cache_size = -65536"));
    db->scalar(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
    return db;
}

} // namespace

namespace {
// What one job's move came to, added to the run's result; false when it
// stops the run.
bool tally(JobArchive::RunResult &result, const QString &job, const Outcome &o, bool gone)
{
    // A job gone from the register (archived or deleted meanwhile) is
    // skipped: its earlier archive row stays as it is.
    if (gone) {
        result.skipped << job;
        return true;
    }
    if (!o.ok()) {
        result.outcome = o;
        result.failedJob = job;
        return false;
    }
    result.archived << job;
    return true;
}

// Compatible mode: each job a save of its own, its commit on the disk
// before the next job begins.
void archiveWithDosFiles(db::Database &db, JobMoves &moves, const QList<JobNumber> &jobs, const dos::Context &dos,
                         const std::function<void(int)> &progress, JobArchive::RunResult &result)
{
    for (qsizetype next = 0; next < jobs.size(); ++next) {
        const QString job = jobs.at(next).text();
        bool gone = false;
        const Outcome o = moveJobWithDosFiles(db, dos, moves, job, &gone);
        const bool goOn = tally(result, job, o, gone);
        if (progress)
            progress(int(next + 1));
        if (!goOn)
            return;
    }
}

// Stand-alone: jobs one after another in one transaction, each in a
// savepoint of its own: a job that fails leaves nothing of itself, and the
// jobs before it are committed with the transaction.
void archiveInBatches(db::Database &db, JobMoves &moves, const QList<JobNumber> &jobs, const std::function<void(int)> &progress,
                      JobArchive::RunResult &result)
{
    qsizetype next = 0;
    while (next < jobs.size()) {
        JobArchive::RunResult batchResult;
        bool stopped = false;
        db::Transaction batch(db);
        QElapsedTimer held;
        held.start();
        do {
            const QString job = jobs.at(next).text();
            bool gone = false;
            const Outcome o = moveJob(db, moves, job, &gone);
            if (!tally(batchResult, job, o, gone)) {
                stopped = true;
                break;
            }
            ++next;
        } while (next < jobs.size() && held.elapsed() < kBatchMilliseconds);
        batch.commit();
        result.archived += batchResult.archived;
        result.skipped += batchResult.skipped;
        if (progress && next > 0)
            progress(int(next));
        if (stopped) {
            result.outcome = batchResult.outcome;
            result.failedJob = batchResult.failedJob;
            return;
        }
    }
}
} // namespace

JobArchive::RunResult JobArchive::archive(const QList<JobNumber> &jobs, const dos::Context &dos, const std::function<void(int)> &progress)
{
    RunResult result;
    try {
        const auto db = bulkConnection(m_db.path());
        JobMoves moves(*db, archiveColumns(*db));
        if (dos.compatible)
            archiveWithDosFiles(*db, moves, jobs, dos, progress, result);
        else
            archiveInBatches(*db, moves, jobs, progress, result);
        try {
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        } catch (const db::DbError &) {
            // The log is folded in at a later commit instead.
        }
    } catch (const db::DbError &e) {
        result.outcome = Outcome::failed(e);
    }
    return result;
}

QString archiveFailureText(const QString &job, const Outcome &outcome)
{
    if (outcome.isFailed())
        return QStringLiteral("During archive of job %1 the following error was found:  %2-%3")
            .arg(job).arg(outcome.errorNumber()).arg(outcome.errorDescription());
    return QStringLiteral("During archive of job %1: %2").arg(job, outcome.message());
}

namespace {

// "1 job (00001001)", "3 jobs (00001001, 00001002, 00001005)"; a long run's
// list names its first jobs and counts the rest.
QString counted(const QStringList &jobs)
{
    constexpr qsizetype kNamed = 20;
    QString named = jobs.mid(0, kNamed).join(QStringLiteral(", "));
    if (jobs.size() > kNamed)
        named += QStringLiteral(" and %1 more").arg(jobs.size() - kNamed);
    return (jobs.size() == 1 ? QStringLiteral("1 job (%1)") : QStringLiteral("%1 jobs (%2)").arg(jobs.size())).arg(named);
}

} // namespace

QString archiveRunText(const JobArchive::RunResult &result, const QStringList &ticked)
{
    if (ticked.isEmpty())
        return QStringLiteral("No job is ticked: nothing was archived.");
    QStringList parts;
    if (!result.outcome.ok())
        parts << (result.failedJob.isEmpty() ? result.outcome.message() : archiveFailureText(result.failedJob, result.outcome));
    else if (result.skipped.isEmpty())
        parts << QStringLiteral("Jobs archived successfully.");
    if (result.archived.isEmpty())
        parts << QStringLiteral("No job was archived.");
    else
        parts << (result.outcome.ok() ? QStringLiteral("Archived: %1.") : QStringLiteral("Archived before the stop: %1.")).arg(counted(result.archived));
    if (!result.skipped.isEmpty())
        parts << QStringLiteral("Not archived, as no longer in the job register (archived or deleted at another station): %1.")
                     .arg(counted(result.skipped));
    if (!result.outcome.ok()) {
        QStringList notReached;
        for (const QString &job : ticked)
            if (job != result.failedJob && !result.archived.contains(job) && !result.skipped.contains(job))
                notReached << job;
        if (result.failedJob.isEmpty()) {
            if (!notReached.isEmpty())
                parts << QStringLiteral("Not archived: %1.").arg(counted(notReached));
        }
        else if (notReached.isEmpty())
            parts << QStringLiteral("Not archived: job %1, where the run stopped.").arg(result.failedJob);
        else
            parts << QStringLiteral("Not archived: job %1, where the run stopped, and %2 after it, which the run did not reach.")
                         .arg(result.failedJob, counted(notReached));
    }
    return parts.join(QStringLiteral("\n\n"));
}

} // namespace dk::jobs
