#include "PendingPostings.h"

#include "dos/files/DosFiles.h"
#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"

#include <QFileInfo>

namespace dk::cost {

using namespace db;

DurableCommits::DurableCommits(Database &main) : m_main(main), m_before(main.scalar(QStringLiteral("PRAGMA synchronous")).toInt())
{
    // The write-ahead log syncs at every commit, so that the job is closed
    // on the disk before its rows are published.
    m_main.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

DurableCommits::~DurableCommits()
{
    try {
        m_main.exec(QStringLiteral("PRAGMA synchronous=%1").arg(m_before));
    } catch (const DbError &) {
        // The connection keeps syncing at every commit: slower, never unsafe.
    }
}

qint64 setPostingAside(Database &posted, const QString &job, const QList<QVariantList> &rows)
{
    Transaction t(posted);
    if (const auto earlier = posted.first(QStringLiteral("SELECT ID FROM PENDING_JOBS WHERE JOB = ?"), {job})) {
        posted.exec(QStringLiteral("DELETE FROM PENDING_ROWS WHERE PENDING = ?"), {earlier->integer(QStringLiteral("ID"))});
        posted.exec(QStringLiteral("DELETE FROM PENDING_JOBS WHERE JOB = ?"), {job});
    }
    posted.exec(QStringLiteral("INSERT INTO PENDING_JOBS (JOB) VALUES (?)"), {job});
    const qint64 id = posted.lastInsertId();
    RowInserter insert(posted, QStringLiteral("PENDING_ROWS"), QStringList{QStringLiteral("PENDING")} + postedColumns());
    for (const QVariantList &r : rows)
        insert.add(QVariantList{id} + r);
    t.commit();
    return id;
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
// One pending posting completed, dropped or left for a later try; "" or
// why it is left.
QString complete(Database &main, Database &posted, qint64 posting, const QString &job, const dos::Context &dos)
{
    Transaction onMain(main);
    if (!posted.first(QStringLiteral("SELECT ID FROM PENDING_JOBS WHERE ID = ?"), {posting}))
        return {}; // completed or replaced meanwhile
    const auto status = main.first(QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?"), {job});
    if (!status) {
        dropPendingPosting(posted, posting);
        return {};
    }
    const bool closed = status->integer(QStringLiteral("STATUS")) == 1;
    main.exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?"), {job});
    QString problem;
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
    for (const Row &p : posted.query(QStringLiteral("SELECT ID, JOB FROM PENDING_JOBS ORDER BY ID"))) {
        const QString problem = complete(main, posted, p.integer(QStringLiteral("ID")), p.text(QStringLiteral("JOB")), dos);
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
        const DurableCommits durable(main);
        return completePendingPostings(main, *posted, dos);
    } catch (const DbError &e) {
        return {QStringLiteral("The pending postings could not be completed: ") + e.text()};
    }
}

} // namespace dk::cost
