#include "PendingPostings.h"
#include "PostedJobs.h"

#include "dos/files/DosFiles.h"
#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"

#include <QFileInfo>

namespace dk::cost {

using namespace db;

Outcome setPostingAside(Database &posted, const PostingIntent &intent, bool jobWasOpen, const QList<QVariantList> &rows,
                        qint64 *posting)
{
    const QString &job = intent.job;
    const auto day = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    Transaction t(posted);
    if (const auto earlier = posted.first(QStringLiteral("SELECT ID FROM PENDING_JOBS WHERE JOB = ?"), {job})) {
        posted.exec(QStringLiteral("DELETE FROM PENDING_ROWS WHERE PENDING = ?"), {earlier->integer(QStringLiteral("ID"))});
        posted.exec(QStringLiteral("DELETE FROM PENDING_JOBS WHERE JOB = ?"), {job});
    }
    posted.exec(QStringLiteral("INSERT INTO PENDING_JOBS (JOB, INV_DATE, RANGE_FIRST, RANGE_LAST, FOUND_OPEN) VALUES (?, ?, ?, ?, ?)"),
                {job, day(intent.invoiceDay), day(intent.range.first), day(intent.range.last), jobWasOpen ? 1 : 0});
    const qint64 id = posted.lastInsertId();
    RowInserter insert(posted, QStringLiteral("PENDING_ROWS"), QStringList{QStringLiteral("PENDING")} + postedColumns());
    for (const QVariantList &r : rows)
        insert.add(QVariantList{id} + r);
    if (const qint64 written = rowsSetAside(posted, id); written != rows.size())
        return Outcome::refused(QStringLiteral("Job %1 was not posted: %2 of its %3 rows were stored.").arg(job).arg(written).arg(rows.size()));
    t.commit();
    *posting = id;
    return Outcome::done();
}

qint64 rowsSetAside(Database &posted, qint64 posting)
{
    return posted.scalar(QStringLiteral("SELECT COUNT(*) FROM PENDING_ROWS WHERE PENDING = ?"), {posting}).toLongLong();
}

void dropPendingPosting(Database &posted, qint64 posting)
{
    Transaction t(posted);
    posted.exec(QStringLiteral("DELETE FROM PENDING_ROWS WHERE PENDING = ?"), {posting});
    posted.exec(QStringLiteral("DELETE FROM PENDING_JOBS WHERE ID = ?"), {posting});
    t.commit();
}

bool publishPosting(Database &posted, qint64 posting)
{
    Transaction t(posted);
    const auto pending = posted.first(QStringLiteral("SELECT JOB FROM PENDING_JOBS WHERE ID = ?"), {posting});
    if (!pending)
        return false;
    const QString columns = postedColumns().join(QStringLiteral(", "));
    posted.exec(QStringLiteral("DELETE FROM POSTED WHERE JOB = ?"), {pending->text(QStringLiteral("JOB"))});
    posted.exec(QStringLiteral("INSERT INTO POSTED (%1) SELECT %1 FROM PENDING_ROWS WHERE PENDING = ? ORDER BY DEPT_STOCK").arg(columns),
                {posting});
    posted.exec(QStringLiteral("DELETE FROM PENDING_ROWS WHERE PENDING = ?"), {posting});
    posted.exec(QStringLiteral("DELETE FROM PENDING_JOBS WHERE ID = ?"), {posting});
    t.commit();
    return true;
}

namespace {
// The rows a pending posting is to publish, in the main database's
// transaction that closes the job (closed: whether the job is closed
// already): the rows set aside when the posting found the job open and the
// job is closed now, since they were priced in the transaction that closed
// it; else the job priced again now, as the posting asked, and those rows
// set aside in place of the earlier ones, so that a booking made since is
// in them. A posting kept by an earlier layout, which does not say what it
// asked for, publishes what it set aside. Returns the pending posting to
// publish, or 0 when the rows could not be stored whole and the posting was
// taken back (*problem says so).
qint64 rowsToPublish(Database &main, Database &posted, const Row &pending, bool closed, QString *problem)
{
    const qint64 posting = pending.integer(QStringLiteral("ID"));
    if (pending.isNull(QStringLiteral("FOUND_OPEN")) || (closed && pending.integer(QStringLiteral("FOUND_OPEN")) != 0))
        return posting;
    const PostingIntent intent{pending.text(QStringLiteral("JOB")), pending.date(QStringLiteral("INV_DATE")),
                               {pending.date(QStringLiteral("RANGE_FIRST")), pending.date(QStringLiteral("RANGE_LAST"))}};
    QList<QVariantList> rows;
    qint64 repriced = 0;
    Outcome o = pricePosting(main, intent, &rows);
    if (o.ok())
        o = setPostingAside(posted, intent, !closed, rows, &repriced);
    if (o.ok())
        return repriced;
    dropPendingPosting(posted, posting);
    *problem = QStringLiteral("The posting of job %1 left pending was taken back. %2").arg(intent.job, o.message());
    return 0;
}

// One pending posting completed, dropped or left for a later try; "" or
// why it is left.
QString complete(Database &main, Database &posted, qint64 id, const dos::Context &dos)
{
    Transaction onMain(main);
    const auto pending = posted.first(
        QStringLiteral("SELECT ID, JOB, INV_DATE, RANGE_FIRST, RANGE_LAST, FOUND_OPEN FROM PENDING_JOBS WHERE ID = ?"), {id});
    if (!pending)
        return {}; // completed or replaced meanwhile
    const QString job = pending->text(QStringLiteral("JOB"));
    const auto status = main.first(QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?"), {job});
    if (!status) {
        dropPendingPosting(posted, id);
        return {};
    }
    const bool closed = status->integer(QStringLiteral("STATUS")) == 1;
    QString problem;
    const qint64 posting = rowsToPublish(main, posted, *pending, closed, &problem);
    if (posting == 0)
        return problem;
    main.exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?"), {job});
    if (dos.compatible) {
        if (const Outcome o = dos::flagDosJobLog(dos.on(main), job); !o.ok()) {
            problem = QStringLiteral("The posting of job %1 could not mark it closed in Job.log: %2").arg(job, o.message());
            if (!closed)
                return problem + QStringLiteral(" It stays pending."); // the job stays open
        }
    }
    onMain.commit();
    publishPosting(posted, posting);
    return problem;
}
} // namespace

QStringList completePendingPostings(Database &main, Database &posted, const dos::Context &dos)
{
    QStringList problems;
    if (!posted.hasTable(QStringLiteral("PENDING_JOBS")))
        return problems;
    for (const Row &p : posted.query(QStringLiteral("SELECT ID FROM PENDING_JOBS ORDER BY ID"))) {
        const QString problem = complete(main, posted, p.integer(QStringLiteral("ID")), dos);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

QStringList completePendingPostings(Database &main, const QString &postedDbPath, const dos::Context &dos)
{
    // No file, or one left empty by a making cut short: nothing is pending.
    if (QFileInfo(postedDbPath).size() == 0)
        return {};
    try {
        // The posted-jobs file is a database of its own.
        auto posted = Database::open(postedDbPath, Database::Mode::Shared, Database::Journal::Rollback);
        if (!posted->hasTable(QStringLiteral("PENDING_JOBS"))
            || !posted->first(QStringLiteral("SELECT ID FROM PENDING_JOBS")))
            return {};
        preparePostedTable(*posted, QStringLiteral("main"));
        const DurableCommits durable(main);
        return completePendingPostings(main, *posted, dos);
    } catch (const DbError &e) {
        return {QStringLiteral("The pending postings could not be completed: ") + e.text()};
    }
}

} // namespace dk::cost
