// A posting cut short between its two files, built by hand in each of the
// states a crash can leave, then completed as the next start-up or posting
// completes it: the job ends wholly posted, or wholly as it was, with the
// rows set aside when its close had committed and the rows it holds when it
// is closed otherwise. And the posted-jobs file left empty by a making of
// it cut short.
#include "PostingFixture.h"

#include "database/ProgramState.h"
#include "reports/cost/JobCostView.h"
#include "shop/cost/PendingPostings.h"
#include "shop/cost/PostedJobs.h"

#include <QFile>
#include <functional>

using namespace dk;
using namespace dk::cost;

namespace {

using Answer = Prompter::Answer;

class PendingPosting : public test::PostingTest {
protected:
    // The posted file as a posting leaves it prepared, on a connection of the test's.
    db::Database &postedDb()
    {
        if (!m_posted) {
            m_posted = QFile::exists(posted()) ? db::Database::open(posted(), db::Database::Mode::Shared, db::Database::Journal::Rollback)
                                               : db::Database::create(posted(), false, db::Database::Journal::Rollback);
            preparePostedTable(*m_posted, QStringLiteral("main"));
        }
        return *m_posted;
    }
    // Two rows of a posting, told apart from another posting's by `tag`.
    static QList<QVariantList> rowsOf(const QString &job, const QString &tag)
    {
        QList<QVariantList> rows;
        for (const char *key : {"01", "0205"}) {
            const QDate day(2007, 8, 27);
            rows.push_back({job, day, day, day, QString::fromLatin1(key), tag + QLatin1Char(' ') + QLatin1String(key), 0.0, 0.0,
                            QStringLiteral("00:00"), 2.5, QStringLiteral("02:30"), 100.0, 20.0, 120.0, QString(),
                            QStringLiteral("ACME"), QStringLiteral("Acme Corp"), QString(), QStringLiteral("Joe"), QStringLiteral("01")});
        }
        return rows;
    }
    // The rows set aside as a posting of the job over all dates would set
    // them aside; jobWasOpen: the job was open when they were priced.
    qint64 setAside(const QString &job, const QList<QVariantList> &rows, bool jobWasOpen = true)
    {
        qint64 posting = 0;
        const Outcome o = setPostingAside(postedDb(), {job, QDate(2007, 8, 27), shop::DateRange::all()}, jobWasOpen, rows, &posting);
        EXPECT_TRUE(o.ok()) << o.message().toStdString();
        return posting;
    }
    // The descriptions of the rows a posting priced now publishes.
    QStringList heldNow(const QString &job)
    {
        QStringList d;
        for (const JobCostRow &r : rowsHeld(job))
            d << r.descr;
        return d;
    }
    QStringList descriptions(const QString &job)
    {
        QStringList d;
        for (const db::Row &r : postedRows(job))
            d << r.text(QStringLiteral("DESCR"));
        return d;
    }
    void markJobLog(int record, char status)
    {
        QFile f(dosDir() + QStringLiteral("JOB.LOG"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((record - 1) * 255 + 210);
        f.write(QByteArray(1, status));
    }
    QStringList completeAsAtStartUp()
    {
        m_posted.reset();
        return completePendingPostings(*state().db, posted(), {state().dosDir, state().compatible(), nullptr});
    }

    std::unique_ptr<db::Database> m_posted;
};

TEST_F(PendingPosting, EachStateACrashLeavesEndsWhollyPostedOrAsItWas)
{
    compatible();
    // Records 2 to 6; jobs 1001 and 1009 are not in the register.
    const QStringList inJobLog{"00001003", "00001004", "00001005", "00001006", "00001008"};
    writeJobLog(inJobLog);
    // A job whose close had not committed is priced again as it is closed.
    const QStringList held{"<the rows the job holds>"};
    struct Case {
        const char *name;
        const char *job;
        std::function<void(const QString &job)> leave; // the state the crash left
        int status;                                     // then, after completion
        char flag;                                      // 0: the job is not in Job.log
        QStringList rows;
        bool pending;
        const char *problem;                            // what completion says, "" nothing
    };
    const Case cases[] = {
        {"rows set aside only", "00001003", [&](const QString &j) { setAside(j, rowsOf(j, "new")); }, 1, '1', held, false, ""},
        {"Job.log marked, the database not yet", "00001004",
         [&](const QString &j) {
             setAside(j, rowsOf(j, "new"));
             markJobLog(3, '1');
         },
         1, '1', held, false, ""},
        {"closed everywhere, rows not published", "00001005",
         [&](const QString &j) {
             setAside(j, rowsOf(j, "new"));
             markJobLog(4, '1');
             db().exec("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?", {j});
         },
         1, '1', {"new 01", "new 0205"}, false, ""},
        {"posted again: earlier rows published, the new ones set aside", "00001006",
         [&](const QString &j) {
             publishPosting(postedDb(), setAside(j, rowsOf(j, "old")));
             markJobLog(5, '1');
             db().exec("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?", {j});
             setAside(j, {rowsOf(j, "new").first()}, false);
         },
         1, '1', held, false, ""},
        {"set aside twice, the later posting closed the job", "00001008",
         [&](const QString &j) {
             setAside(j, rowsOf(j, "old"));
             setAside(j, {rowsOf(j, "new").last()});
             db().exec("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = ?", {j});
         },
         1, '1', {"new 0205"}, false, ""},
        {"the job left the register", "00001007",
         [&](const QString &j) {
             setAside(j, rowsOf(j, "new"));
             db().exec("DELETE FROM JOBLOG WHERE JOB = ?", {j});
         },
         -1, 0, {}, false, ""},
        {"an open job missing from Job.log", "00001009", [&](const QString &j) { setAside(j, rowsOf(j, "new")); },
         0, 0, {}, true, "The posting of job 00001009 could not mark it closed in Job.log: Job 00001009 in"},
        {"a closed job missing from Job.log", "00001001", [&](const QString &j) { setAside(j, rowsOf(j, "new")); },
         1, 0, {"new 01", "new 0205"}, false, "The posting of job 00001001 could not mark it closed in Job.log"},
        {"an open job whose rows no longer fit", "00001010",
         [&](const QString &j) {
             setAside(j, rowsOf(j, "new"));
             db().exec("UPDATE JOBLOG SET PRODCODE = NULL WHERE JOB = ?", {j});
         },
         0, 0, {}, false,
         "The posting of job 00001010 left pending was taken back. Job 00001010 was not posted: these rows could not be stored "
         "whole.\nThe job has no product code"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString job = QString::fromLatin1(c.job);
        c.leave(job);
        // What is said of this job (a posting left pending before is tried again).
        const QStringList said = completeAsAtStartUp().filter(QStringLiteral("job ") + job);
        if (*c.problem) {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].startsWith(QString::fromLatin1(c.problem))) << said[0].toStdString();
        } else {
            EXPECT_EQ(said, QStringList());
        }
        const auto row = db().first("SELECT STATUS FROM JOBLOG WHERE JOB = ?", {job});
        EXPECT_EQ(row ? int(row->integer(QStringLiteral("STATUS"))) : -1, c.status);
        if (c.flag) {
            EXPECT_EQ(jobLogStatus(int(inJobLog.indexOf(job)) + 2), c.flag);
        }
        EXPECT_EQ(descriptions(job), c.rows == held ? heldNow(job) : c.rows);
        EXPECT_EQ(pendingJobs().contains(job), c.pending);
    }
}

TEST_F(PendingPosting, APostingLeftPendingByAnEarlierLayoutPublishesItsRows)
{
    // The pending tables as an earlier layout made them: nothing kept of
    // what the posting asked for.
    setAside(QStringLiteral("00001003"), rowsOf(QStringLiteral("00001003"), "new"));
    for (const char *column : {"INV_DATE", "RANGE_FIRST", "RANGE_LAST", "FOUND_OPEN"})
        postedDb().exec(QStringLiteral("ALTER TABLE PENDING_JOBS DROP COLUMN %1").arg(QLatin1String(column)));
    EXPECT_EQ(completeAsAtStartUp(), QStringList());
    EXPECT_EQ(status(QStringLiteral("00001003")), 1);
    EXPECT_EQ(descriptions(QStringLiteral("00001003")), (QStringList{"new 01", "new 0205"}));
    EXPECT_EQ(pendingJobs(), QStringList());
    auto p = db::Database::open(posted(), db::Database::Mode::Private, db::Database::Journal::Rollback);
    EXPECT_TRUE(p->hasField(QStringLiteral("PENDING_JOBS"), QStringLiteral("FOUND_OPEN")));
}

TEST_F(PendingPosting, StandAloneClosesTheJobInTheDatabaseOnly)
{
    setAside(QStringLiteral("00001003"), rowsOf(QStringLiteral("00001003"), "new"));
    EXPECT_EQ(completeAsAtStartUp(), QStringList());
    EXPECT_EQ(status(QStringLiteral("00001003")), 1);
    EXPECT_EQ(descriptions(QStringLiteral("00001003")), heldNow(QStringLiteral("00001003")));
    EXPECT_EQ(pendingJobs(), QStringList());
    EXPECT_FALSE(QFile::exists(dosDir()));
}

TEST_F(PendingPosting, TheNextPostingCompletesWhatIsPendingBeforeItAsks)
{
    // One job closed with its rows still aside, another with its rows aside only.
    setAside(QStringLiteral("00001003"), rowsOf(QStringLiteral("00001003"), "new"));
    db().exec("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = '00001003'");
    setAside(QStringLiteral("00001004"), rowsOf(QStringLiteral("00001004"), "new"));
    m_posted.reset();

    // Posting another job completes both first.
    auto v = openView(QStringLiteral("1005"));
    v->postJob();
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
    EXPECT_EQ(descriptions(QStringLiteral("00001003")), (QStringList{"new 01", "new 0205"}));
    EXPECT_EQ(descriptions(QStringLiteral("00001004")), heldNow(QStringLiteral("00001004")));
    EXPECT_EQ(status(QStringLiteral("00001004")), 1);
    EXPECT_EQ(pendingJobs(), QStringList());

    // Posting the job itself: it is posted by then, so the question comes,
    // and No keeps what was completed.
    setAside(QStringLiteral("00001006"), rowsOf(QStringLiteral("00001006"), "new"));
    m_posted.reset();
    m_prompter.clear();
    m_prompter.answer(Answer::No);
    auto w = openView(QStringLiteral("1006"));
    w->postJob();
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job already posted.  Post again?"});
    EXPECT_EQ(status(QStringLiteral("00001006")), 1);
    EXPECT_EQ(descriptions(QStringLiteral("00001006")), heldNow(QStringLiteral("00001006")));
}

TEST_F(PendingPosting, RowsThatCannotBePublishedWaitAndTheUserIsTold)
{
    compatible();
    writeJobLog({QStringLiteral("00001003")});
    postedDb().exec("CREATE TRIGGER NoRoom BEFORE INSERT ON POSTED BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    m_posted.reset();
    auto v = openView(QStringLiteral("1003"));
    v->postJob();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().contains(
        "Job 00001003 is closed; its posted rows are kept aside and take their place at the next posting or start of the program."))
        << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(status(QStringLiteral("00001003")), 1);
    EXPECT_EQ(jobLogStatus(2), '1');
    EXPECT_EQ(postedRows(QStringLiteral("00001003")).size(), 0);
    EXPECT_EQ(pendingJobs(), QStringList{"00001003"});

    postedDb().exec("DROP TRIGGER NoRoom");
    EXPECT_EQ(completeAsAtStartUp(), QStringList());
    EXPECT_EQ(postedRows(QStringLiteral("00001003")).size(), v->detailRows().size());
    EXPECT_EQ(pendingJobs(), QStringList());
}

TEST_F(PendingPosting, APostingRefusedAtTheCloseLeavesNothingAside)
{
    compatible();
    writeJobLog({QStringLiteral("00001005")});
    auto v = openView(QStringLiteral("1006"));
    v->postJob();
    EXPECT_TRUE(m_prompter.lastMessage().startsWith("Job 00001006 in ")) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(status(QStringLiteral("00001006")), 0);
    EXPECT_EQ(pendingJobs(), QStringList());
    auto p = db::Database::open(posted(), db::Database::Mode::Private, db::Database::Journal::Rollback);
    EXPECT_EQ(p->scalar("SELECT COUNT(*) FROM PENDING_ROWS").toInt(), 0);
    EXPECT_EQ(p->scalar("SELECT COUNT(*) FROM POSTED").toInt(), 0);
}

TEST_F(PendingPosting, AnEmptyPostedFileIsMadeAgainAndThePostingGoesOn)
{
    {
        QFile empty(posted());
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    auto v = openView(QStringLiteral("1003"));
    v->postJob();
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
    EXPECT_EQ(postedRows(QStringLiteral("00001003")).size(), v->detailRows().size());
}

} // namespace
