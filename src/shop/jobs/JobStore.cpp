/*
 * Checks, writes and deletes jobs of JOBLOG. saveJob wraps writeJob in a transaction; writeJob
 * settles the number (the one typed, one drawn by nextJobNo for a new job, or a refusal for a
 * saved job without one), checks the record, then inserts or updates every edited column, with
 * DESC and DESC2 cut from the description. writeJobToDos copies a written row to the DOS job log
 * in compatible mode. deleteJob runs inside a save journal: it checks the row the user saw,
 * removes the job's lines and register row, and in compatible mode deletes the DOS records last.
 * The line counts put a job's lines into words.
 */
#include "JobStore.h"

#include "JobNumbers.h"

#include "database/FieldLimits.h"
#include "database/JobTables.h"
#include "dos/files/DosFiles.h"
#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"
#include "platform/db/Database.h"
#include "platform/db/Values.h"
#include "shop/ChangedMeanwhile.h"
#include "shop/DateRange.h"
#include "shop/labour/LabourLineStore.h"
#include "platform/db/SchemaSql.h"

namespace dk::jobs {

namespace {

QVariant dateValue(const QDate &d)
{
    // An invalid, that is null, date is stored as Null rather than as a date.
    return d.isValid() ? QVariant(d) : QVariant();
}

QVariant timeValue(const QTime &t)
{
    // The time is stored as a date-time on the fixed day db::timeOnlyDay; a null time is stored as
    // Null.
    return t.isValid() ? QVariant(QDateTime(db::timeOnlyDay(), t)) : QVariant();
}

// Every text column of JOBLOG takes the empty text; an empty text is
// stored as one, never as Null.
QVariant textValue(const QString &text)
{
    // A null QString would bind as Null; turning it into "" keeps the column's rule.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QString JobStore::checkJobNumber(const QString &job)
{
    // Blank or whitespace-only input counts as no number at all.
    if (job.trimmed().isEmpty())
        return QStringLiteral("Please enter a Job Number");
    if (!isJobNumber(job))
        return QStringLiteral("The job number must be eight digits (\"%1\" is not).").arg(job);
    return {};
}

QString JobStore::checkJob(const JobRecord &job)
{
    if (const QString problem = checkJobNumber(job.job); !problem.isEmpty())
        return problem;
    // The sizes are the register's columns'.
    static const db::TableDef layout = jobLogLayout();
    // Each entry pairs the label shown to the user with the JOBLOG column whose size limits the
    // value; an empty result means every value fits.
    const QString tooLong = tooLongForLayout(layout, {
        {QStringLiteral("Acct No"), QStringLiteral("ACCTNO"), job.acctNo},
        {QStringLiteral("Acct Name"), QStringLiteral("ACCTNAME"), job.acctName},
        {QStringLiteral("Phone"), QStringLiteral("PHONE"), job.phone},
        {QStringLiteral("Prod Code"), QStringLiteral("PRODCODE"), job.prodCode},
        {QStringLiteral("Quote"), QStringLiteral("QUOTENO"), job.quoteNo},
        {QStringLiteral("Est Hrs"), QStringLiteral("ESTHRS"), job.estHrs},
        {QStringLiteral("CSR"), QStringLiteral("CSRCODE"), job.csrCode},
        {QStringLiteral("Stock ID"), QStringLiteral("STOCKNO"), job.stockNo},
        {QStringLiteral("Job Desc"), QStringLiteral("DESCRIPTION"), job.description},
    });
    if (!tooLong.isEmpty())
        return tooLong;
    // qty is 64-bit in the record, but only the 32-bit signed range is accepted.
    if (job.qty < -2147483648LL || job.qty > 2147483647LL)
        return QStringLiteral("Qty must be a whole number from -2147483648 to 2147483647.");
    // Checked only when both dates are set; a due date on the start date itself passes.
    if (job.startDate.isValid() && job.dueDate.isValid() && job.dueDate < job.startDate)
        return QStringLiteral("The due date (%1) is before the start date (%2).")
            .arg(shop::dateText(job.dueDate), shop::dateText(job.startDate));
    return {};
}

Outcome JobStore::writeJob(db::Database &db, JobRecord job, const std::optional<JobNumber> &number,
                           const std::optional<JobNumber> &storedJob, const QString &breakJob, qint64 *rid, QString *written)
{
    // No stored number means the job has never been saved.
    const bool isNew = !storedJob;
    // Three cases: a typed number is used as given; a new job without one draws the next number; a
    // saved job without one is refused.
    if (number) {
        job.job = number->text();
    } else if (isNew) {
        if (const Outcome drawn = nextJobNo(db, breakJob, &job.job); !drawn.ok())
            return drawn;
    } else {
        return Outcome::refused(QStringLiteral("The job number of a saved job cannot be changed."));
    }
    // written gets the number before the checks, so the caller learns which number was tried even
    // when the save is refused.
    if (written)
        *written = job.job;
    if (const QString problem = checkJob(job); !problem.isEmpty())
        return Outcome::refused(problem);
    // This comes after checkJob, so a malformed number is reported before a changed one.
    if (!isNew && job.job != storedJob->text())
        return Outcome::refused(QStringLiteral("The job number of a saved job cannot be changed."));
    // An update needs no such check, as it finds the stored job by its number.
    if (isNew && db.first(QStringLiteral("SELECT 1 FROM JOBLOG WHERE JOB = ?"), {job.job}))
        return Outcome::refused(QStringLiteral("Job '%1' already exist.  Please assign a new job or blank this field to let the system assign one automatically.").arg(job.job));

    // columns and values are paired by position: a change to one needs the same change at the same
    // place in the other.
    const QStringList columns = {
        QStringLiteral("STARTDATE"), QStringLiteral("PROOFDATE"), QStringLiteral("PRESSDATE"), QStringLiteral("BINDDATE"),
        QStringLiteral("DUEDATE"),   QStringLiteral("DUETIME"),   QStringLiteral("ACCTNO"),    QStringLiteral("ACCTNAME"),
        QStringLiteral("PHONE"),     QStringLiteral("PRODCODE"),  QStringLiteral("QUOTENO"),   QStringLiteral("ESTHRS"),
        QStringLiteral("QTY"),       QStringLiteral("ESTCOST"),   QStringLiteral("CSRCODE"),   QStringLiteral("STOCKNO"),
        QStringLiteral("DESCRIPTION"), QStringLiteral("DESC"),    QStringLiteral("DESC2"),     QStringLiteral("STATUS"),
    };
    QVariantList values = {
        dateValue(job.startDate), dateValue(job.proofDate), dateValue(job.pressDate), dateValue(job.bindDate),
        dateValue(job.dueDate),   timeValue(job.dueTime),   textValue(job.acctNo),    textValue(job.acctName),
        textValue(job.phone),     textValue(job.prodCode),  textValue(job.quoteNo),   textValue(job.estHrs),
        job.qty,                  job.estCost,              textValue(job.csrCode),   textValue(job.stockNo),
        textValue(job.description), textValue(shortDesc(job.description)), textValue(shortDesc2(job.description)), job.closed ? 1 : 0,
    };
    if (isNew) {
        // A new row also names its job number, put first in both lists so the pairing holds.
        QStringList cols = columns;
        cols.prepend(QStringLiteral("JOB"));
        values.prepend(job.job);
        // Flags of a new job that some databases carry and others do not.
        for (const QString &flag : {QStringLiteral("PRINTSTATUS"), QStringLiteral("INVOICED")}) {
            if (db.hasField(QStringLiteral("JOBLOG"), flag)) {
                cols << flag;
                values << 0;
            }
        }
        db.insert(QStringLiteral("JOBLOG"), cols, values);
        // The new row's rowid, as the database reports it for the last insert.
        if (rid)
            *rid = db.lastInsertId();
        return Outcome::done();
    }
    // The update sets the same columns by position; the job number, appended last, fills the
    // WHERE's placeholder.
    QStringList sets;
    for (const QString &c : columns)
        sets << db::schema_sql::quoteIdent(c) + QStringLiteral(" = ?");
    values << job.job;
    // No row changed means the job was deleted meanwhile.
    if (db.exec(QStringLiteral("UPDATE JOBLOG SET %1 WHERE JOB = ?").arg(sets.join(QStringLiteral(", "))), values) == 0)
        return Outcome::refused(shop::jobGoneText(job.job));
    if (rid) {
        // rid gets -1 when the row can no longer be found.
        const auto row = db.first(QStringLiteral("SELECT rowid AS RID FROM JOBLOG WHERE JOB = ?"), {job.job});
        *rid = row ? row->integer(QStringLiteral("RID")) : -1;
    }
    return Outcome::done();
}

Outcome JobStore::saveJob(const JobRecord &job, const std::optional<JobNumber> &number, const std::optional<JobNumber> &storedJob,
                          qint64 *rid, QString *written)
{
    try {
        // A DbError thrown by writeJob also leaves without a commit and becomes a failed outcome.
        db::Transaction t(m_db);
        if (const Outcome o = writeJob(m_db, job, number, storedJob, m_breakJob, rid, written); !o.ok())
            return o; // the transaction rolls back
        t.commit();
        return Outcome::done();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
}

Outcome JobStore::writeJobToDos(db::Database &db, qint64 rid, const dos::Context &dos)
{
    // Outside compatible mode there is nothing to write, and the call succeeds.
    if (!dos.compatible)
        return Outcome::done();
    const auto row = db.first(QStringLiteral("SELECT * FROM JOBLOG WHERE rowid = ?"), {rid});
    // A rid with no row passes an empty Row on to writeDOSJobLog.
    return dos::writeDOSJobLog(dos.on(db), row.value_or(db::Row()));
}

Outcome JobStore::deleteJob(const JobNumber &job, const dos::Context &dos, const std::optional<db::Row> &shown)
{
    // The DOS writes go back when the delete does not commit.
    return dos::SaveJournal::save(dos.on(m_db), [&](dos::SaveJournal &journal) {
        // The job is checked for changes only when the caller passes the row it showed; otherwise
        // it is deleted as it stands.
        if (shown)
            if (const Outcome o = unchangedSinceShown(m_db, job, *shown, dos.compatible); !o.ok())
                return o;
        // Each of its lines goes as its own delete takes it: its
        // transaction in MODA and its employee's minutes too, so that a new
        // job of the number starts at nothing.
        const QList<labour::LabourLine> lines = labour::LabourLineStore(m_db).deleteJobLines(job.text());
        // The register row goes after its lines; a zero count means the job was removed elsewhere
        // first, and the refusal ends the save before any DOS step.
        if (m_db.exec(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = ?"), {job.text()}) == 0)
            return Outcome::refused(shop::jobGoneText(job.text()));
        // The DOS files follow last, so that a failure there leaves the database as it was.
        if (!dos.compatible)
            return Outcome::done();
        return journal.run([&] {
            // The register's record and the detail file first: the lines'
            // deletes then leave the day files and the minutes files.
            if (const Outcome o = dos::deleteDOSJob(dos.on(m_db), job.text()); !o.ok())
                return o;
            // lines is the list deleteJobLines returned, so the DOS files lose the same lines the
            // database lost.
            return labour::LabourLineStore::deleteDos(dos.on(m_db), lines);
        });
    });
}

Outcome JobStore::unchangedSinceShown(db::Database &db, const JobNumber &job, const db::Row &shown, bool compatible)
{
    const auto now = db.first(QStringLiteral("SELECT rowid AS RID, * FROM JOBLOG WHERE JOB = ?"), {job.text()});
    // A job already gone is reported as stale rather than deleted.
    if (!now)
        return Outcome::stale(shop::jobGoneText(job.text()), true);
    // The job register of the DOS files is found by the values shown, so
    // in compatible mode a job changed since is not deleted either.
    if (compatible && !shop::sameRecord(shown, *now))
        return shop::changedMeanwhile(QStringLiteral("job"), false, shop::StaleAct::Delete, true);
    // Outside compatible mode a job changed since it was shown is still deleted, as only its
    // number is used to find it.
    return Outcome::done();
}

int JobStore::jobCount()
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt();
}

bool JobStore::jobExists(const QString &job)
{
    return m_db.first(QStringLiteral("SELECT 1 FROM JOBLOG WHERE JOB = ?"), {job}).has_value();
}

JobStore::JobLines JobStore::linesOf(const QString &job)
{
    // One pass over JOB counts both kinds: rows whose ORDERBY is Null or 0 are labour, 1 or 2
    // material, and any other value counts as neither.
    const auto r = m_db.first(QStringLiteral("SELECT SUM(CASE WHEN COALESCE(ORDERBY, 0) = 0 THEN 1 ELSE 0 END) AS LABOUR, "
                                             "SUM(CASE WHEN ORDERBY IN (1, 2) THEN 1 ELSE 0 END) AS MATERIAL "
                                             "FROM JOB WHERE JOB = ?"),
                              {job});
    JobLines lines;
    if (r) {
        // Rounding in the line below: 5 material rows give (5 + 1) / 2 = 3 bookings, so a leftover
        // odd row counts as one.
        lines.labour = int(r->integer(QStringLiteral("LABOUR")));
        // A booking is two rows, its stock id and its quantity.
        lines.material = int((r->integer(QStringLiteral("MATERIAL")) + 1) / 2);
    }
    return lines;
}

QString JobStore::linesWords(const JobLines &lines)
{
    // Returned only when both counts are zero.
    if (lines.labour == 0 && lines.material == 0)
        return QStringLiteral("It has no labour or material lines.");
    QStringList parts;
    if (lines.labour)
        parts << (lines.labour == 1 ? QStringLiteral("1 labour line") : QStringLiteral("%1 labour lines").arg(lines.labour));
    if (lines.material)
        parts << (lines.material == 1 ? QStringLiteral("1 material booking") : QStringLiteral("%1 material bookings").arg(lines.material));
    // Example: 2 labour lines and 1 booking give "Its 2 labour lines and 1 material booking are
    // deleted with it."; a single line in all takes "is".
    return QStringLiteral("Its %1 %2 deleted with it.")
        .arg(parts.join(QStringLiteral(" and ")), lines.labour + lines.material == 1 ? QStringLiteral("is") : QStringLiteral("are"));
}

} // namespace dk::jobs
