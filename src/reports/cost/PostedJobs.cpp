/*
 * Posts a job's cost detail into a POSTED table kept in its own file, which sits next to the main
 * data. getPostedDb creates that file in the data directory when it is missing. preparePostedTable
 * creates the table, or adds and drops columns of an older layout. postJobLines works in one
 * transaction on the posted file, with the main database attached as hv. It checks the job's
 * register status and asks before a repost, then rejects rows that break the table's limits
 * (shortfall). After that it replaces the job's rows, sets JOBLOG STATUS to 1, and can flag the
 * DOS job log. It then commits, and restores the DOS flag if the commit throws.
 */
#include "PostedJobs.h"
#include "JobCostStore.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/files/DosFiles.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/prompter/Prompter.h"
#include "platform/db/RowInserter.h"
#include "viewkit/FailureBox.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace dk::cost {

using namespace db;

namespace {

// The columns of POSTED as invoicing reads them; the widths are those the
// table has always had, and the key is JOB with DEPT_STOCK.
const char *const kCreate =
    "CREATE TABLE IF NOT EXISTS %1.POSTED ("
    "JOB TEXT(8) COLLATE NOCASE CHECK (JOB IS NULL OR (LENGTH(JOB) BETWEEN 1 AND 8)), "
    "INV_DATE DATETIME, DATE_START DATETIME, DATE_END DATETIME, "
    "DEPT_STOCK TEXT(4) COLLATE NOCASE CHECK (DEPT_STOCK IS NULL OR (LENGTH(DEPT_STOCK) BETWEEN 1 AND 4)), "
    "DESCR TEXT(255) COLLATE NOCASE CHECK (DESCR IS NULL OR (LENGTH(DESCR) BETWEEN 1 AND 255)), "
    "QTY DOUBLE, NCHGHOURS DOUBLE, "
    "SNCHGHOURS TEXT(10) COLLATE NOCASE CHECK (SNCHGHOURS IS NULL OR LENGTH(SNCHGHOURS) <= 10), "
    "HOURS DOUBLE, "
    "SHOURS TEXT(10) COLLATE NOCASE CHECK (SHOURS IS NULL OR LENGTH(SHOURS) <= 10), "
    "COST DOUBLE, PCT DOUBLE, RETAIL DOUBLE, "
    "PO_NO TEXT(20) COLLATE NOCASE CHECK (PO_NO IS NULL OR LENGTH(PO_NO) <= 20), "
    "ACCTNO TEXT(10) COLLATE NOCASE CHECK (ACCTNO IS NULL OR (LENGTH(ACCTNO) BETWEEN 1 AND 10)), "
    "ACCTNAME TEXT(25) COLLATE NOCASE CHECK (ACCTNAME IS NULL OR (LENGTH(ACCTNAME) BETWEEN 1 AND 25)), "
    "SHIP_TO TEXT(20) COLLATE NOCASE CHECK (SHIP_TO IS NULL OR LENGTH(SHIP_TO) <= 20), "
    "CONTACT TEXT(25) COLLATE NOCASE CHECK (CONTACT IS NULL OR LENGTH(CONTACT) <= 25), "
    "PROD_CODE TEXT(2) COLLATE NOCASE CHECK (PROD_CODE IS NULL OR (LENGTH(PROD_CODE) BETWEEN 1 AND 2)))";
// SQLite puts the schema alias on the index name, so POSTED stays unqualified.
const char *const kKey = "CREATE UNIQUE INDEX IF NOT EXISTS %1.PrimaryKey ON POSTED (JOB, DEPT_STOCK)";

// Names are upper-cased for comparison; a schema without POSTED gives no rows, so the list is
// empty.
QStringList columnsOf(Database &db, const QString &alias)
{
    QStringList names;
    for (const Row &r : db.query(QStringLiteral("PRAGMA %1.table_info(POSTED)").arg(alias)))
        names << r.text(QStringLiteral("name")).toUpper();
    return names;
}

// Each upgrade step may fail alone, for example on a column that is already there, without
// stopping the steps after it.
void ignoring(Database &db, const QString &sql)
{
    try {
        db.exec(sql);
    } catch (const DbError &) {
    }
}

// What every row of a posting carries besides its figures.
struct JobValues {
    QString po, shipTo, acctNo, acctName, contact, prod;
};

JobValues lookUp(Database &db, const QString &job)
{
    JobValues v;
    // The table is looked for case-insensitively in the attached schema first, so a file without
    // ORDERS skips the query.
    if (db.first(QStringLiteral("SELECT name FROM hv.sqlite_master WHERE type = 'table' AND UPPER(name) = 'ORDERS'"))) {
        try {
            // Takes the job's first order line by PARTNO, among rows marked 'J'.
            if (const auto o = db.first(QStringLiteral("SELECT PURCHASEORDER, SHIPTONAME FROM ORDERS WHERE ORDERNO = ? "
                                                       "AND QUOTEORJOB = 'J' ORDER BY PARTNO"),
                                        {job})) {
                v.po = o->text(QStringLiteral("PURCHASEORDER"));
                v.shipTo = o->text(QStringLiteral("SHIPTONAME"));
            }
        } catch (const DbError &) {
            // An order table of another layout gives no order values.
        }
    }
    if (const auto j = db.first(QStringLiteral("SELECT ACCTNO, ACCTNAME, PRODCODE FROM JOBLOG WHERE JOB = ?"), {job})) {
        v.acctNo = j->text(QStringLiteral("ACCTNO"));
        v.acctName = j->text(QStringLiteral("ACCTNAME"));
        // Trimmed, then a number from 0 to 99 is zero-padded to two digits: "7" becomes "07";
        // "123" or "AB" stay as they are.
        v.prod = j->text(QStringLiteral("PRODCODE")).trimmed();
        bool numeric = false;
        const int n = v.prod.toInt(&numeric);
        if (numeric && n >= 0 && n < 100)
            v.prod = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    // The contact is looked up only when the job gave an account number.
    if (!v.acctNo.isEmpty()) {
        if (const auto c = db.first(QStringLiteral("SELECT CONTACT FROM CLIENT WHERE CLIENTID = ?"), {v.acctNo}))
            v.contact = c->text(QStringLiteral("CONTACT"));
    }
    return v;
}

QString rowName(const JobCostRow &r)
{
    return (r.labour ? QStringLiteral("department ") : QStringLiteral("stock item ")) + r.key;
}

// Why rows could not be stored whole; "" when every row fits.
QString shortfall(const QString &job, const QList<JobCostRow> &rows, const JobValues &v)
{
    QStringList problems;
    QStringList emptyFields;
    if (v.acctNo.trimmed().isEmpty())
        emptyFields << QStringLiteral("account number");
    if (v.acctName.trimmed().isEmpty())
        emptyFields << QStringLiteral("client name");
    if (v.prod.isEmpty())
        emptyFields << QStringLiteral("product code");
    // Missing values matter only when there are rows; a job with no cost rows passes, and the
    // message reads e.g. "no account number and no product code".
    if (!emptyFields.isEmpty() && !rows.isEmpty())
        problems << QStringLiteral("The job has no %1, which every posted row must carry.").arg(emptyFields.join(QStringLiteral(" and no ")));
    // The widths are the CHECK limits in kCreate; a client name of 30 characters is reported here
    // instead of failing the insert.
    const struct { const QString *value; int width; const char *name; } widths[] = {
        {&v.acctNo, 10, "account number"}, {&v.acctName, 25, "client name"}, {&v.prod, 2, "product code"},
        {&v.po, 20, "purchase order"}, {&v.shipTo, 20, "ship-to name"}, {&v.contact, 25, "client contact"},
    };
    for (const auto &w : widths)
        if (w.value->size() > w.width && !rows.isEmpty())
            problems << QStringLiteral("The %1 \"%2\" is longer than %3 characters.").arg(QString::fromLatin1(w.name), *w.value).arg(w.width);
    // Ids are compared upper-cased because DEPT_STOCK is NOCASE in the unique key, so "ab12" and
    // "AB12" would collide.
    QHash<QString, QString> keys;
    for (const JobCostRow &r : rows) {
        const QString k = r.key.toUpper();
        if (keys.contains(k))
            problems << QStringLiteral("The %1 and the %2 share the id %3.").arg(keys.value(k), rowName(r), r.key);
        else
            keys.insert(k, rowName(r));
        // DEPT_STOCK must be 1 to 4 characters long.
        if (r.key.isEmpty() || r.key.size() > 4)
            problems << QStringLiteral("The %1 has an id that does not fit.").arg(rowName(r));
        // DESCR must be null or at least one character; a blank description is rejected here.
        if (r.descr.trimmed().isEmpty())
            problems << QStringLiteral("The %1 has no description.").arg(rowName(r));
    }
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Job %1 was not posted: these rows could not be stored whole.\n%2").arg(job, problems.join(QLatin1Char('\n')));
}

// The first and last day a posting covers: the range's ends, and for an
// open end the job's own first or last booking.
std::pair<QVariant, QVariant> coveredDays(Database &db, const QString &job, const viewkit::DateRange &range)
{
    // An invalid date becomes a null end.
    QVariant first = range.first.isValid() ? QVariant(range.first) : QVariant();
    QVariant last = range.last.isValid() ? QVariant(range.last) : QVariant();
    if (first.isNull() || last.isNull()) {
        // MIN and MAX skip nulls, so a job with no JOB or MODA bookings gets null F and L, and its
        // open ends stay null.
        const auto r = db.first(QStringLiteral("SELECT MIN(D) AS F, MAX(D) AS L FROM ("
                                               "SELECT MIN(DATE) AS D FROM JOB WHERE JOB = ? UNION ALL SELECT MAX(DATE) FROM JOB WHERE JOB = ? "
                                               "UNION ALL SELECT MIN(DATE) FROM MODA WHERE JOB = ? UNION ALL SELECT MAX(DATE) FROM MODA WHERE JOB = ?)"),
                                {job, job, job, job});
        if (r && first.isNull() && !r->isNull(QStringLiteral("F")))
            first = r->date(QStringLiteral("F"));
        if (r && last.isNull() && !r->isNull(QStringLiteral("L")))
            last = r->date(QStringLiteral("L"));
    }
    return {first, last};
}

} // namespace

QString postedDbPath(const QString &dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("PostedJobs.mdb"));
}

QString getPostedDb()
{
    const QString path = postedDbPath(state().gDataDir);
    // An existing file is returned without being opened.
    if (QFileInfo::exists(path))
        return path;
    try {
        // Thrown here so the same catch reports a missing data directory.
        if (state().gDataDir.isEmpty() || !QFileInfo(state().gDataDir).isDir())
            throw DbError(err::FileNotFound, QStringLiteral("Path not found: %1").arg(state().gDataDir));
        auto db = Database::create(path, false, Database::Journal::Rollback);
        db->close();
        return path;
    } catch (const DbError &e) {
        // The message is cut to 128 characters, and an empty path tells the caller there is no
        // file.
        viewkit::showFailure(e.text().left(128), viewkit::FailureKind::Error, nullptr, suiteTitle());
        return {};
    }
}

void preparePostedTable(Database &db, const QString &alias)
{
    const QStringList before = columnsOf(db, alias);
    // No columns means no table, so it is created fresh with its key.
    if (before.isEmpty()) {
        db.exec(QString::fromLatin1(kCreate).arg(alias));
        db.exec(QString::fromLatin1(kKey).arg(alias));
        return;
    }
    // An older layout: the hour columns came later, PARTNO went.
    for (const char *c : {"NCHGHOURS DOUBLE", "SNCHGHOURS TEXT(10)", "HOURS DOUBLE", "SHOURS TEXT(10)"}) {
        const QString column = QString::fromLatin1(c);
        // The first word of each definition is the column name, compared with the upper-cased
        // names read before.
        if (!before.contains(column.section(QLatin1Char(' '), 0, 0)))
            ignoring(db, QStringLiteral("ALTER TABLE %1.POSTED ADD COLUMN %2").arg(alias, column));
    }
    if (before.contains(QStringLiteral("PARTNO"))) {
        // SQLite cannot drop a column an index uses, so the key goes first.
        ignoring(db, QStringLiteral("DROP INDEX IF EXISTS %1.PrimaryKey").arg(alias));
        ignoring(db, QStringLiteral("ALTER TABLE %1.POSTED DROP COLUMN PARTNO").arg(alias));
        // Old rows that repeat a key leave the table without one.
        ignoring(db, QString::fromLatin1(kKey).arg(alias));
    }
}

Outcome postJobLines(const PostingRequest &req, const std::function<bool()> &confirmRepost, PostingResult *result)
{
    // Set first so that every return before the commit reports Declined.
    if (result)
        *result = PostingResult::Declined;
    const QString job = req.job.trimmed();
    if (job.isEmpty())
        return Outcome::refused(QStringLiteral("No job to post: the job box is empty."));
    try {
        // The posted file is the connection's own and the main database is
        // attached to it, both with the rollback journal where the main
        // file's place allows: the posted file commits last, so a failure
        // anywhere leaves both as they were.
        auto db = Database::open(req.postedDbPath, Database::Mode::Shared, Database::Journal::Rollback);
        db->attach(req.mainDbPath, QStringLiteral("hv"));
        preparePostedTable(*db, QStringLiteral("main"));

        const auto status = db->first(QStringLiteral("SELECT STATUS FROM hv.JOBLOG WHERE JOB = ?"), {job});
        if (!status)
            return Outcome::refused(QStringLiteral("Job %1 is not in the job register; nothing was posted.").arg(job));
        // STATUS 1 is what a posting sets below; if the user declines a repost, the outcome is
        // done with the result left at Declined.
        if (status->integer(QStringLiteral("STATUS")) == 1 && !confirmRepost())
            return Outcome::done();

        // Any return or throw before commit leaves the transaction uncommitted and rolls back the
        // changes.
        Transaction t(*db);
        const QList<JobCostRow> rows = JobCostStore(*db).detail(job, req.range);
        const JobValues v = lookUp(*db, job);
        const QString problem = shortfall(job, rows, v);
        if (!problem.isEmpty())
            return Outcome::refused(problem);
        const auto [first, last] = coveredDays(*db, job, req.range);

        // Old rows of the job are deleted first, so a repost replaces them instead of hitting the
        // unique key.
        db->exec(QStringLiteral("DELETE FROM main.POSTED WHERE JOB = ?"), {job});
        db::RowInserter insert(*db, QStringLiteral("main.POSTED"),
                               {"JOB", "INV_DATE", "DATE_START", "DATE_END", "DEPT_STOCK", "DESCR", "QTY", "NCHGHOURS", "SNCHGHOURS",
                                "HOURS", "SHOURS", "COST", "PCT", "RETAIL", "PO_NO", "ACCTNO", "ACCTNAME", "SHIP_TO", "CONTACT",
                                "PROD_CODE"});
        for (const JobCostRow &r : rows) {
            // Minutes become hours (90 gives 1.5) alongside their text form; a missing quantity is
            // stored as 0, and missing pct or retail as null.
            insert.add({job, req.today, first, last, r.key, r.descr, r.qty.value_or(0), r.nonChargeableMinutes / 60.0,
                         hoursText(r.nonChargeableMinutes), r.chargeableMinutes / 60.0, hoursText(r.chargeableMinutes), r.cost,
                         r.pct ? QVariant(*r.pct) : QVariant(), r.retail ? QVariant(*r.retail) : QVariant(), v.po, v.acctNo,
                         v.acctName, v.shipTo, v.contact, v.prod});
        }
        // Counts what actually landed for the job and refuses unless it matches the rows built.
        const qint64 written = db->scalar(QStringLiteral("SELECT COUNT(*) FROM main.POSTED WHERE JOB = ?"), {job}).toLongLong();
        if (written != rows.size())
            return Outcome::refused(QStringLiteral("Job %1 was not posted: %2 of its %3 rows were stored.").arg(job).arg(written).arg(rows.size()));
        // Exactly one register row must change; any other count refuses the post.
        if (db->exec(QStringLiteral("UPDATE hv.JOBLOG SET STATUS = 1 WHERE JOB = ?"), {job}) != 1)
            return Outcome::refused(QStringLiteral("Job %1 left the job register meanwhile; nothing was posted.").arg(job));

        // Keeps the DOS job log's earlier status so a failed commit can put it back.
        char previous = 0;
        bool flagged = false;
        if (req.dos.compatible) {
            if (const Outcome o = dos::flagDosJobLog(req.dos, job, &previous); !o.ok())
                return o; // the transaction rolls back
            flagged = true;
        }
        try {
            // If the commit throws, the DOS flag is undone and the error is rethrown to the outer
            // catch, which returns it as failed.
            t.commit();
        } catch (const DbError &) {
            if (flagged)
                dos::restoreDosJobLogStatus(req.dos, job, previous);
            throw;
        }
        // Posted is reported only after the commit succeeds.
        if (result)
            *result = PostingResult::Posted;
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk::cost
