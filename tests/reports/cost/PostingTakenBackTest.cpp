// A posting that fails after its rows were set aside and before its job is
// closed. Its rows go again and the user hears the first failure, and the
// next start makes nothing of it; or, when they cannot go, the user hears
// the first failure and, at once, that the posting is completed at the next
// posting or start, and the completion publishes the rows the job holds
// when it closes it: a booking made in between is in them.
#include "PostingFixture.h"

#include "database/ProgramState.h"
#include "reports/cost/JobCostView.h"
#include "shop/cost/PendingPostings.h"
#include "shop/cost/PostedJobs.h"
#include "shop/labour/TimeEntryStore.h"
#include "viewkit/ToolbarLayout.h"


using namespace dk;
using namespace dk::cost;

namespace {

using Answer = Prompter::Answer;

const QString kPending = QStringLiteral("could not be taken back: it is completed at the next posting or start of the program, "
                                        "with the rows the job holds then.");

class PostingTakenBack : public test::PostingTest {
protected:
    // The job's close refused by the main database, as a full disk refuses it.
    void closeRefused(bool on)
    {
        db().exec(on ? QStringLiteral("CREATE TRIGGER NoRoomToClose BEFORE UPDATE OF STATUS ON JOBLOG "
                                      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                     : QStringLiteral("DROP TRIGGER NoRoomToClose"));
    }
    // The rows set aside kept by the posted-jobs file: they cannot be deleted.
    void rowsKept(bool on)
    {
        auto p = db::Database::open(posted(), db::Database::Mode::Private, db::Database::Journal::Rollback);
        p->exec(on ? QStringLiteral("CREATE TRIGGER NoRoomToTakeBack BEFORE DELETE ON PENDING_ROWS "
                                    "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                   : QStringLiteral("DROP TRIGGER NoRoomToTakeBack"));
    }
    // Press time on the job, booked on the posting's day.
    void bookPress(const QString &job)
    {
        const labour::TimeEntry press{QStringLiteral("02"), QDate(2007, 8, 27), *checkedJobNumber(job).number, QStringLiteral("02002"),
                                      QStringLiteral("06:00"), QStringLiteral("07:30")};
        const Outcome o = labour::TimeEntryStore(db(), {dosDir(), false, nullptr}).save(press, QDateTime(QDate(2007, 8, 27), QTime(9, 0)));
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }
    // Each row the job holds now over all dates, as "id hh:mm cost", in the order of POSTED.
    QStringList heldNow(const QString &job)
    {
        QStringList held;
        for (const JobCostRow &r : rowsHeld(job))
            held << QStringLiteral("%1 %2 %3").arg(r.key, hoursText(r.chargeableMinutes)).arg(r.cost, 0, 'f', 2);
        return held;
    }
    QStringList publishedNow(const QString &job)
    {
        QStringList published;
        for (const db::Row &r : postedRows(job))
            published << QStringLiteral("%1 %2 %3").arg(r.text("DEPT_STOCK"), r.text("SHOURS")).arg(r.number("COST"), 0, 'f', 2);
        return published;
    }
    QStringList completeAsAtStartUp()
    {
        return completePendingPostings(*state().db, posted(), {state().dosDir, state().compatible(), nullptr});
    }
};

TEST_F(PostingTakenBack, TheUserHearsTheFirstFailureAndWhatBecomesOfThePosting)
{
    struct Case {
        const char *name;
        const char *job;
        bool compatible;   // with a Job.log that lacks the job
        bool postedBefore; // the job posted and closed before
        bool closeFails;   // the main database refuses the close
        bool rowsStay;     // the rows set aside cannot be taken back
        const char *first; // the first failure's words
    };
    const Case cases[] = {
        {"the close refused, the rows taken back", "00001003", false, false, true, false, "database or disk is full"},
        {"the close refused, the rows kept", "00001005", false, false, true, true, "database or disk is full"},
        {"posted before, the close refused, the rows kept", "00001007", false, true, true, true, "database or disk is full"},
        {"Job.log without the job, the rows kept", "00001006", true, false, false, true, "Job 00001006 in "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString job = QString::fromLatin1(c.job);
        if (c.compatible) {
            compatible();
            writeJobLog({QStringLiteral("00001005")});
        }
        auto v = openView(job.right(4));
        if (c.postedBefore) {
            m_prompter.clear();
            v->toolBar()->click(QStringLiteral("POST"));
            ASSERT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
        }
        QString file;
        ASSERT_TRUE(getPostedDb(state().dataDir, &file).ok());
        preparePostedTable(*db::Database::open(file, db::Database::Mode::Private, db::Database::Journal::Rollback), QStringLiteral("main"));
        const int before = status(job);
        const QStringList postedBefore = publishedNow(job);
        if (c.closeFails)
            closeRefused(true);
        if (c.rowsStay)
            rowsKept(true);
        m_prompter.clear();
        if (c.postedBefore)
            m_prompter.answer(Answer::Yes);
        v->toolBar()->click(QStringLiteral("POST"));
        if (c.closeFails)
            closeRefused(false);

        // The first failure, then what becomes of the posting.
        const QString told = m_prompter.lastMessage();
        const QString said = QStringLiteral("The posting of job %1 ").arg(job) + kPending;
        const qsizetype first = told.indexOf(QString::fromLatin1(c.first)), then = told.indexOf(said);
        EXPECT_NE(first, -1) << told.toStdString();
        if (c.rowsStay)
            EXPECT_GT(then, first) << told.toStdString();
        else
            EXPECT_EQ(then, -1) << told.toStdString();
        EXPECT_EQ(status(job), before);
        EXPECT_EQ(publishedNow(job), postedBefore);
        EXPECT_EQ(pendingJobs().contains(job), c.rowsStay);

        if (!c.rowsStay) {
            // Nothing of the posting is made later.
            EXPECT_EQ(completeAsAtStartUp(), QStringList());
            EXPECT_EQ(status(job), before);
            EXPECT_EQ(publishedNow(job), postedBefore);
            continue;
        }
        // Room again, a booking on the job, and the next start.
        rowsKept(false);
        if (c.compatible)
            writeJobLog({QStringLiteral("00001005"), job});
        const QStringList priced = heldNow(job);
        bookPress(job);
        ASSERT_NE(heldNow(job), priced) << "the booking changes the job's rows";
        EXPECT_EQ(completeAsAtStartUp(), QStringList());
        EXPECT_EQ(status(job), 1);
        EXPECT_EQ(publishedNow(job), heldNow(job));
        EXPECT_EQ(pendingJobs(), QStringList());
        if (c.compatible) {
            EXPECT_EQ(jobLogStatus(3), '1');
        }
    }
}

} // namespace
