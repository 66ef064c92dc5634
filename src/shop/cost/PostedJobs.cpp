#include "PostedJobs.h"
#include "JobCostStore.h"
#include "PendingPostings.h"

#include "database/ErrorLog.h"
#include "database/NeededNames.h"
#include "dos/files/DosFiles.h"
#include "platform/db/Database.h"
#include "shop/EntryText.h"

#include <QFileInfo>
#include <QSet>

namespace dk::cost {

using namespace db;

namespace {

// The columns of POSTED as invoicing reads them; the widths are those the
// table has always had, and the key is JOB with DEPT_STOCK. A posting's rows
// wait in PENDING_ROWS, under the same rules, until they are published.
const char *const kColumns =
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
    "PROD_CODE TEXT(2) COLLATE NOCASE CHECK (PROD_CODE IS NULL OR (LENGTH(PROD_CODE) BETWEEN 1 AND 2))";
const char *const kCreate = "CREATE TABLE IF NOT EXISTS %1.POSTED (%2)";
const char *const kKey = "CREATE UNIQUE INDEX IF NOT EXISTS %1.PrimaryKey ON POSTED (JOB, DEPT_STOCK)";
// The postings under way: one row a job, and the rows each will publish.
const char *const kPendingJobs =
    "CREATE TABLE IF NOT EXISTS %1.PENDING_JOBS (ID INTEGER PRIMARY KEY AUTOINCREMENT, JOB TEXT(8) NOT NULL UNIQUE COLLATE NOCASE)";
const char *const kPendingRows = "CREATE TABLE IF NOT EXISTS %1.PENDING_ROWS (PENDING INTEGER NOT NULL, %2)";
const char *const kPendingKey = "CREATE UNIQUE INDEX IF NOT EXISTS %1.PendingKey ON PENDING_ROWS (PENDING, DEPT_STOCK)";

QStringList columnsOf(Database &db, const QString &alias, const char *table = "POSTED")
{
    QStringList names;
    for (const Row &r : db.query(QStringLiteral("PRAGMA %1.table_info(%2)").arg(alias, QString::fromLatin1(table))))
        names << r.text(QStringLiteral("name")).toUpper();
    return names;
}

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
    if (db.hasTable(QStringLiteral("ORDERS"))) {
        try {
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
        // A code of digits in its two-digit form ("7" is "07").
        v.prod = shop::paddedCode(j->text(QStringLiteral("PRODCODE")).trimmed(), 2);
    }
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
    if (!emptyFields.isEmpty() && !rows.isEmpty())
        problems << QStringLiteral("The job has no %1, which every posted row must carry.").arg(emptyFields.join(QStringLiteral(" and no ")));
    const struct { const QString *value; int width; const char *name; } widths[] = {
        {&v.acctNo, 10, "account number"}, {&v.acctName, 25, "client name"}, {&v.prod, 2, "product code"},
        {&v.po, 20, "purchase order"}, {&v.shipTo, 20, "ship-to name"}, {&v.contact, 25, "client contact"},
    };
    for (const auto &w : widths)
        if (w.value->size() > w.width && !rows.isEmpty())
            problems << QStringLiteral("The %1 \"%2\" is longer than %3 characters.").arg(QString::fromLatin1(w.name), *w.value).arg(w.width);
    QHash<QString, QString> keys;
    for (const JobCostRow &r : rows) {
        const QString k = r.key.toUpper();
        if (keys.contains(k))
            problems << QStringLiteral("The %1 and the %2 share the id %3.").arg(keys.value(k), rowName(r), r.key);
        else
            keys.insert(k, rowName(r));
        if (r.key.isEmpty() || r.key.size() > 4)
            problems << QStringLiteral("The %1 has an id that does not fit.").arg(rowName(r));
        if (r.descr.trimmed().isEmpty())
            problems << QStringLiteral("The %1 has no description.").arg(rowName(r));
    }
    if (problems.isEmpty())
        return {};
    return QStringLiteral("Job %1 was not posted: these rows could not be stored whole.\n%2").arg(job, problems.join(QLatin1Char('\n')));
}

// The first and last day a posting covers: the range's ends, and for an
// open end the job's own first or last booking.
std::pair<QVariant, QVariant> coveredDays(Database &db, const QString &job, const shop::DateRange &range)
{
    QVariant first = range.first.isValid() ? QVariant(range.first) : QVariant();
    QVariant last = range.last.isValid() ? QVariant(range.last) : QVariant();
    if (first.isNull() || last.isNull()) {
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
    return postedJobsFileIn(dataDir);
}

Outcome getPostedDb(const QString &dataDir, QString *path)
{
    const QString file = postedDbPath(dataDir);
    // An empty file is a making of the file cut short (the program killed
    // before the engine wrote its first page): it is made again.
    const QFileInfo info(file);
    if (info.exists() && !(info.isFile() && info.size() == 0)) {
        *path = file;
        return Outcome::done();
    }
    try {
        if (dataDir.isEmpty() || !QFileInfo(dataDir).isDir())
            throw DbError(err::FileNotFound, QStringLiteral("Path not found: %1").arg(dataDir));
        auto db = Database::create(file, true, Database::Journal::Rollback);
        db->close();
        *path = file;
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

void preparePostedTable(Database &db, const QString &alias)
{
    const QStringList before = columnsOf(db, alias);
    if (before.isEmpty()) {
        db.exec(QString::fromLatin1(kCreate).arg(alias, QString::fromLatin1(kColumns)));
        db.exec(QString::fromLatin1(kKey).arg(alias));
    } else {
        // An older layout: the hour columns came later, PARTNO went.
        for (const char *c : {"NCHGHOURS DOUBLE", "SNCHGHOURS TEXT(10)", "HOURS DOUBLE", "SHOURS TEXT(10)"}) {
            const QString column = QString::fromLatin1(c);
            if (!before.contains(column.section(QLatin1Char(' '), 0, 0)))
                ignoring(db, QStringLiteral("ALTER TABLE %1.POSTED ADD COLUMN %2").arg(alias, column));
        }
        if (before.contains(QStringLiteral("PARTNO"))) {
            ignoring(db, QStringLiteral("DROP INDEX IF EXISTS %1.PrimaryKey").arg(alias));
            ignoring(db, QStringLiteral("ALTER TABLE %1.POSTED DROP COLUMN PARTNO").arg(alias));
            // Old rows that repeat a key leave the table without one.
            ignoring(db, QString::fromLatin1(kKey).arg(alias));
        }
    }
    if (columnsOf(db, alias, "PENDING_ROWS").isEmpty()) {
        db.exec(QString::fromLatin1(kPendingJobs).arg(alias));
        db.exec(QString::fromLatin1(kPendingRows).arg(alias, QString::fromLatin1(kColumns)));
        db.exec(QString::fromLatin1(kPendingKey).arg(alias));
    }
}

Outcome postJobLines(Database &main, const PostingRequest &req, const std::function<bool()> &confirmRepost, PostingResult *result)
{
    if (result)
        *result = PostingResult::Declined;
    if (!req.job)
        return Outcome::refused(QStringLiteral("No job to post: the job box is empty."));
    const QString job = req.job->text();
    try {
        // The posted file is a database of its own, with the rollback
        // journal, for invoicing and for shared folders.
        auto posted = Database::open(req.postedDbPath, Database::Mode::Shared, Database::Journal::Rollback);
        preparePostedTable(*posted, QStringLiteral("main"));
        const DurableCommits durable(main);
        const dos::Context dos = req.dos.on(main);

        // A posting cut short before (here or on another station) is
        // completed first, so that the status read below is the one it left.
        for (const QString &problem : completePendingPostings(main, *posted, dos))
            writeErrorLog(req.errorLog, 0, problem, QStringLiteral("PostJobLines"));

        const auto status = main.first(QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?"), {job});
        if (!status)
            return Outcome::refused(QStringLiteral("Job %1 is not in the job register; nothing was posted.").arg(job));
        if (status->integer(QStringLiteral("STATUS")) == 1 && !confirmRepost())
            return Outcome::done();

        // Other stations' writes to the main database wait from here to the
        // job's close, so the rows priced are the rows of the job closed.
        Transaction onMain(main);
        const QList<JobCostRow> rows = JobCostStore(main).detail(job, req.range);
        const JobValues v = lookUp(main, job);
        const QString problem = shortfall(job, rows, v);
        if (!problem.isEmpty())
            return Outcome::refused(problem);
        const auto [first, last] = coveredDays(main, job, req.range);
        QList<QVariantList> values;
        for (const JobCostRow &r : rows) {
            values.push_back({job, req.today, first, last, r.key, r.descr, r.qty.value_or(0), r.nonChargeableMinutes / 60.0,
                              hoursText(r.nonChargeableMinutes), r.chargeableMinutes / 60.0, hoursText(r.chargeableMinutes), r.cost,
                              r.pct ? QVariant(*r.pct) : QVariant(), r.retail ? QVariant(*r.retail) : QVariant(), v.po, v.acctNo,
                              v.acctName, v.shipTo, v.contact, v.prod});
        }

        // 1. The rows set aside in the posted file: from here on, a posting
        // cut short is completed by the next start-up or posting.
        const qint64 posting = setPostingAside(*posted, job, values);
        const qint64 written = rowsSetAside(*posted, posting);
        if (written != rows.size()) {
            dropPendingPosting(*posted, posting);
            return Outcome::refused(QStringLiteral("Job %1 was not posted: %2 of its %3 rows were stored.").arg(job).arg(written).arg(rows.size()));
        }

        // 2. The job closed; on any failure the rows set aside go again
        // (while the main database is still held), and nothing has changed.
        if (main.exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?"), {job}) != 1) {
            dropPendingPosting(*posted, posting);
            return Outcome::refused(QStringLiteral("Job %1 left the job register meanwhile; nothing was posted.").arg(job));
        }
        char previous = 0;
        bool flagged = false;
        if (dos.compatible) {
            if (const Outcome o = dos::flagDosJobLog(dos, job, &previous); !o.ok()) {
                dropPendingPosting(*posted, posting);
                return o; // the main database rolls back
            }
            flagged = true;
        }
        try {
            onMain.commit();
        } catch (const DbError &) {
            // "Job.log" first: a crash between the two leaves the posting
            // pending with the job open everywhere, which the next start
            // completes. A mark that stays leaves the posting pending too.
            if (!flagged || dos::restoreDosJobLogStatus(dos, job, previous).ok())
                dropPendingPosting(*posted, posting);
            throw;
        }

        // 3. The rows published for invoicing.
        try {
            publishPosting(*posted, posting);
        } catch (const DbError &e) {
            return Outcome::failed(e.number(), QStringLiteral("%1 Job %2 is closed; its posted rows are kept aside and take their "
                                                              "place at the next posting or start of the program.")
                                                   .arg(e.description(), job));
        }
        if (result)
            *result = PostingResult::Posted;
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk::cost
