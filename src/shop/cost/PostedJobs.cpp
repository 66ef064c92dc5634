#include "PostedJobs.h"
#include "PendingPostings.h"

#include "database/ErrorLog.h"
#include "database/NeededNames.h"
#include "dos/files/DosFiles.h"
#include "platform/db/Database.h"

#include <QFileInfo>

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

// The columns a pending posting keeps of what it asks for (PostingIntent),
// and whether it found the job open; an earlier layout had none of them.
const char *const kPendingIntent[] = {"INV_DATE DATETIME", "RANGE_FIRST DATETIME", "RANGE_LAST DATETIME", "FOUND_OPEN INTEGER"};

// Step 2, inside the posting's transaction on the main database: the job
// closed in JOBLOG and, in compatible mode, in "Job.log", and the main
// database committed. On a failure, the first one; the main database is
// not committed, and "Job.log" is put back when the commit failed after
// it was marked (markStays when it could not be).
struct Closing {
    Outcome failure;
    bool markStays = false;
};

Closing closeJob(Database &main, Transaction &onMain, const QString &job, const dos::Context &dos)
{
    char previous = 0;
    bool flagged = false;
    try {
        main.exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?"), {job});
        if (dos.compatible) {
            if (const Outcome o = dos::flagDosJobLog(dos, job, &previous); !o.ok())
                return {o};
            flagged = true;
        }
        onMain.commit();
        return {};
    } catch (const DbError &e) {
        // "Job.log" first: a crash between the two leaves the posting
        // pending with the job open in the database, which the next start
        // completes. A mark that stays leaves the posting pending too.
        return {Outcome::failed(e), flagged && !dos::restoreDosJobLogStatus(dos, job, previous).ok()};
    }
}

// The words of a failure with more said after them, of the same kind.
Outcome followedBy(const Outcome &o, const QString &more)
{
    const QString text = o.errorDescription() + QLatin1Char(' ') + more;
    if (o.isRefused())
        return Outcome::refused(text);
    return o.errorNumber() != 0 ? Outcome::failed(o.errorNumber(), text) : Outcome::failed(text);
}

// A posting set aside whose job was not closed. The user hears the first
// failure and what becomes of the posting: its rows go again, and nothing
// of it is left; or, when they cannot go or "Job.log" keeps the posting's
// mark, it stays pending, and the next posting or start completes it with
// the rows the job holds then. That is said now, never left to happen in
// silence; what stood in the way of taking it back goes to the error log.
Outcome takeBack(Database &posted, qint64 posting, const QString &job, const Closing &closing, const QString &errorLog)
{
    if (!closing.markStays) {
        try {
            dropPendingPosting(posted, posting);
            return closing.failure;
        } catch (const DbError &e) {
            writeErrorLog(errorLog, e.number(), e.description(), QStringLiteral("PostJobLines"));
        }
    }
    return followedBy(closing.failure, QStringLiteral("The posting of job %1 could not be taken back: it is completed at the next "
                                                      "posting or start of the program, with the rows the job holds then.")
                                           .arg(job));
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
    const QStringList pending = columnsOf(db, alias, "PENDING_JOBS");
    for (const char *c : kPendingIntent) {
        const QString column = QString::fromLatin1(c);
        if (!pending.contains(column.section(QLatin1Char(' '), 0, 0)))
            ignoring(db, QStringLiteral("ALTER TABLE %1.PENDING_JOBS ADD COLUMN %2").arg(alias, column));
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
        const auto held = main.first(QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?"), {job});
        if (!held)
            return Outcome::refused(QStringLiteral("Job %1 left the job register meanwhile; nothing was posted.").arg(job));
        const PostingIntent intent{job, req.today, req.range};
        QList<QVariantList> rows;
        if (const Outcome priced = pricePosting(main, intent, &rows); !priced.ok())
            return priced;

        // 1. The rows set aside in the posted file: from here on, a posting
        // cut short is completed by the next start-up or posting.
        qint64 posting = 0;
        if (const Outcome aside = setPostingAside(*posted, intent, held->integer(QStringLiteral("STATUS")) != 1, rows, &posting);
            !aside.ok())
            return aside;

        // 2. The job closed; on any failure the rows set aside go again
        // (while the main database is still held), and nothing has changed.
        if (const Closing closing = closeJob(main, onMain, job, dos); !closing.failure.ok())
            return takeBack(*posted, posting, job, closing, req.errorLog);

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
