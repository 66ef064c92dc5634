/*
 * Moves jobs out of the live job tables into archive tables, and lists the clients and jobs an
 * archive dialog offers. prepare makes sure the archive tables exist and that JOBARCH has every
 * JOBLOG column; archive then works out once which columns the two tables share and passes them to
 * archiveJob for each job. archiveJob copies the job's JOBLOG row and its JOB lines into the
 * archive tables, removes them from the live ones, writes the DOS files in DOS-compatible mode,
 * and commits all of it as one transaction per job. archive stops at the first job that fails and
 * reports what was archived, skipped and refused.
 */
#include "JobArchive.h"

#include "JobNumbers.h"

#include "database/JobTables.h"
#include "database/LabourTables.h"
#include "dos/files/DosFiles.h"
#include "platform/db/Database.h"
#include "viewkit/DbAccess.h"
#include "platform/db/SchemaSql.h"

namespace dk::jobs {

namespace {

QString quoted(const QString &name) { return db::schema_sql::quoteIdent(name); }

} // namespace

JobArchive::JobArchive(const QString &dbFile) : m_file(dbFile) {}

QStringList JobArchive::clientIds()
{
    viewkit::DbAccess db(m_file);
    QStringList ids;
    db->forEach(QStringLiteral("SELECT CLIENTID FROM CLIENT ORDER BY CLIENTID"), {}, [&](const db::Row &r) {
        ids << r.text(QStringLiteral("CLIENTID"));
        return true;
    });
    return ids;
}

QList<ArchiveListJob> JobArchive::jobs(const QString &client)
{
    viewkit::DbAccess db(m_file);
    QList<ArchiveListJob> list;
    auto add = [&](const db::Row &r) {
        // A job counts as closed only when its STATUS is 1.
        list.push_back({r.text(QStringLiteral("JOB")), r.text(QStringLiteral("DESC")), r.integer(QStringLiteral("STATUS")) == 1});
        return true;
    };
    // "<All>" is the choice that stands for every client; any other text is matched against
    // ACCTNO.
    if (client == QStringLiteral("<All>"))
        db->forEach(QStringLiteral("SELECT JOB, \"DESC\", STATUS FROM JOBLOG ORDER BY JOB"), {}, add);
    else
        db->forEach(QStringLiteral("SELECT JOB, \"DESC\", STATUS FROM JOBLOG WHERE ACCTNO = ? ORDER BY JOB"), {client}, add);
    return list;
}

Outcome JobArchive::prepare()
{
    try {
        viewkit::DbAccess db(m_file);
        if (!CreateJobArchTable(*db) || !CreateJobDetlArchTable(*db))
            return Outcome::refused(QStringLiteral("Could not create archive structures."));
        const db::TableDef log = db->tableDef(QStringLiteral("JOBLOG"));
        // Each JOBLOG column that JOBARCH lacks is added to it as not required, so rows archived
        // before the column existed stay valid; f is a copy, so JOBLOG's own definition is
        // untouched.
        for (db::FieldDef f : log.fields) {
            if (db->hasField(QStringLiteral("JOBARCH"), f.name))
                continue;
            f.required = false;
            db->addField(QStringLiteral("JOBARCH"), f);
        }
        // Archive rows that predate the PRINTSTATUS column get 0 instead of null.
        if (db->hasField(QStringLiteral("JOBARCH"), QStringLiteral("PRINTSTATUS")))
            db->exec(QStringLiteral("UPDATE JOBARCH SET PRINTSTATUS = 0 WHERE PRINTSTATUS IS NULL"));
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

// Only columns both tables have, quoted, so the INSERT ... SELECT lists the same names on both
// sides and a JOBLOG column JOBARCH lacks is left out.
QStringList JobArchive::archiveColumns(db::Database &db)
{
    QStringList columns;
    for (const db::FieldDef &f : db.tableDef(QStringLiteral("JOBLOG")).fields)
        if (db.hasField(QStringLiteral("JOBARCH"), f.name))
            columns << quoted(f.name);
    return columns;
}

Outcome JobArchive::archiveJob(db::Database &db, const dos::Context &dos, const QString &job, const QStringList &columns,
                               bool *gone)
{
    // gone is reset first, so the caller reads a definite answer even when the job fails for
    // another reason.
    if (gone)
        *gone = false;
    try {
        // Every delete and insert below belongs to this transaction; the early returns after the
        // DOS checks leave it uncommitted, and only the commit at the end makes the move final.
        db::Transaction t(db);
        const auto row = db.first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = ?"), {job});
        if (!row) {
            if (gone)
                *gone = true;
            return Outcome::refused(QStringLiteral("Job %1 is no longer in the job register; it was not archived again.").arg(job));
        }
        const QString cols = columns.join(QStringLiteral(", "));
        // An archive row left under the same number is removed first, so the job never has two
        // rows in JOBARCH.
        db.exec(QStringLiteral("DELETE FROM JOBARCH WHERE JOB = ?"), {job});
        db.exec(QStringLiteral("INSERT INTO JOBARCH (%1) SELECT %1 FROM JOBLOG WHERE JOB = ?").arg(cols), {job});
        db.exec(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = ?"), {job});
        db.exec(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                               "SELECT JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB WHERE JOB = ?"),
                {job});
        db.exec(QStringLiteral("DELETE FROM JOB WHERE JOB = ?"), {job});
        // In DOS-compatible mode a job number that is not a valid job number refuses the job
        // before any DOS file is written.
        if (dos.compatible) {
            if (!isJobNumber(job))
                return Outcome::refused(QStringLiteral("Job %1 cannot name DOS files: a job number has eight digits.").arg(job));
            const dos::Context here = dos.on(db);
            if (const Outcome o = dos::WriteDOSJobHis(here, *row); !o.ok())
                return o;
            if (const Outcome o = dos::DeleteDOSJobLog(here, job); !o.ok())
                return o;
            dos::ArchiveDOSJobDetail(here, job);
        }
        t.commit();
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

// Columns are worked out once for the whole run. Example: jobs A, B, C where B is no longer in
// JOBLOG give archived A and C, skipped B, and progress 1, 2, 3; if B instead fails, the run
// returns with archived A and failedJob B, before progress(2), and C is not tried.
JobArchive::RunResult JobArchive::archive(const QStringList &jobs, const dos::Context &dos, const std::function<void(int)> &progress)
{
    RunResult result;
    try {
        viewkit::DbAccess db(m_file);
        const QStringList columns = archiveColumns(*db);
        int done = 0;
        for (const QString &job : jobs) {
            // A job gone from the register (archived or deleted meanwhile) is
            // skipped: its earlier archive row stays as it is.
            bool gone = false;
            const Outcome o = archiveJob(*db, dos, job, columns, &gone);
            if (gone) {
                result.skipped << job;
            } else {
                if (!o.ok()) {
                    result.outcome = o;
                    result.failedJob = job;
                    return result;
                }
                result.archived << job;
            }
            if (progress)
                progress(++done);
        }
    } catch (const db::DbError &e) {
        result.outcome = Outcome::failed(e);
    }
    return result;
}

// A database failure is told with its error number and description; a refusal with its own
// message.
QString archiveFailureText(const QString &job, const Outcome &outcome)
{
    if (outcome.isFailed())
        return QStringLiteral("During archive of job %1 the following error was found:  %2-%3")
            .arg(job).arg(outcome.errorNumber()).arg(outcome.errorDescription());
    return QStringLiteral("During archive of job %1: %2").arg(job, outcome.message());
}

} // namespace dk::jobs
