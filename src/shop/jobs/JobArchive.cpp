#include "JobArchive.h"

#include "JobNumbers.h"

#include "database/JobTables.h"
#include "database/LabourTables.h"
#include "dos/files/DosFiles.h"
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

// One job in a transaction of its own, or in a savepoint of the caller's.
// In compatible mode its DOS steps come last, each one safe to make again:
// the record into "Job.his" (replaced when there), out of "job.log" (nothing
// to do when gone), the detail file to ".his" (nothing to do without a
// ".dat"). A run cut short anywhere before the commit leaves the job live in
// the database, and the next run of the same job finishes its DOS steps.
Outcome moveJob(db::Database &db, const dos::Context &dos, JobMoves &moves, const QString &job, bool *gone)
{
    if (gone)
        *gone = false;
    try {
        db::Transaction t(db);
        const db::Rows row = moves.row.query({job});
        if (row.isEmpty()) {
            if (gone)
                *gone = true;
            return Outcome::refused(QStringLiteral("Job %1 is no longer in the job register; it was not archived again.").arg(job));
        }
        moves.dropArchived.exec({job});
        moves.archive.exec({job});
        moves.dropJob.exec({job});
        moves.archiveLines.exec({job});
        moves.dropLines.exec({job});
        if (dos.compatible) {
            const dos::Context here = dos.on(db);
            if (const Outcome o = dos::writeDOSJobHis(here, row.first()); !o.ok())
                return o;
            if (const Outcome o = dos::deleteDOSJobLog(here, job); !o.ok())
                return o;
            if (const Outcome o = dos::archiveDOSJobDetail(here, job); !o.ok())
                return o;
        }
        t.commit();
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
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

JobArchive::RunResult JobArchive::archive(const QList<JobNumber> &jobs, const dos::Context &dos, const std::function<void(int)> &progress)
{
    RunResult result;
    try {
        const auto db = bulkConnection(m_db.path());
        JobMoves moves(*db, archiveColumns(*db));
        // A job whose DOS records have moved is committed at once: its DOS
        // write-back is the last thing before its commit, so a commit that
        // fails can leave at most that one job's DOS records ahead of the
        // database.
        const bool jobByJob = dos.compatible;
        qsizetype next = 0;
        while (next < jobs.size()) {
            // Jobs one after another in one transaction, each in a savepoint
            // of its own: a job that fails leaves nothing of itself, and the
            // jobs before it are committed with the transaction.
            QStringList moved, skipped;
            bool stopped = false;
            db::Transaction batch(*db);
            QElapsedTimer held;
            held.start();
            do {
                const QString &job = jobs.at(next).text();
                // A job gone from the register (archived or deleted
                // meanwhile) is skipped: its earlier archive row stays as it is.
                bool gone = false;
                const Outcome o = moveJob(*db, dos, moves, job, &gone);
                if (gone) {
                    skipped << job;
                } else if (!o.ok()) {
                    result.outcome = o;
                    result.failedJob = job;
                    stopped = true;
                    break;
                } else {
                    moved << job;
                }
                ++next;
            } while (!jobByJob && next < jobs.size() && held.elapsed() < kBatchMilliseconds);
            batch.commit();
            result.archived += moved;
            result.skipped += skipped;
            if (progress && next > 0)
                progress(int(next));
            if (stopped)
                break;
        }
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

} // namespace dk::jobs
