// Posting a job for invoicing: the posted-jobs file, its table and upgrade,
// the rows against the cost rule, the repost question, refusals that change
// nothing, and the job's status in the database and in "Job.log".
#include "PostingFixture.h"
#include "WidgetDriver.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "shop/cost/JobCostStore.h"
#include "shop/cost/PostedJobs.h"
#include "reports/cost/JobCostView.h"
#include "viewkit/JobPicker.h"
#include "viewkit/ToolbarLayout.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace dk;
using namespace dk::cost;

namespace {

using Answer = Prompter::Answer;

using Posting = test::PostingTest;

TEST_F(Posting, AnOpenJobIsPricedByTheCostRuleWrittenAndClosed)
{
    auto v = openView(QStringLiteral("1003"));
    // No posting has run yet, so the click itself makes the posted-jobs file.
    EXPECT_FALSE(QFile::exists(posted()));
    v->toolBar()->click(QStringLiteral("POST"));
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
    EXPECT_EQ(status(QStringLiteral("00001003")), 1);

    const db::Rows rows = postedRows(QStringLiteral("00001003"));
    const QList<JobCostRow> shown = v->detailRows();
    ASSERT_EQ(rows.size(), shown.size());
    double cost = 0;
    for (const db::Row &r : rows) {
        // The posted COST values are summed to check them against the view's total below, so no
        // shown row is lost or posted twice.
        cost += r.number("COST");
        EXPECT_EQ(r.text("ACCTNO"), QStringLiteral("CITYLIB"));
        EXPECT_EQ(r.text("ACCTNAME"), QStringLiteral("City Library"));
        EXPECT_EQ(r.text("CONTACT"), QStringLiteral("Joan Park"));
        EXPECT_EQ(r.text("PROD_CODE"), QStringLiteral("06"));
        EXPECT_EQ(r.date("INV_DATE"), QDate(2007, 8, 27));
        EXPECT_EQ(r.date("DATE_START"), QDate(2007, 8, 22)); // "<All>": the job's own first and last day
        EXPECT_EQ(r.date("DATE_END"), QDate(2007, 8, 27));
        EXPECT_EQ(r.text("PO_NO"), QString()); // no order-entry tables in this shop
    }
    EXPECT_NEAR(cost, v->totals().cost, 1e-9);
    // postedRows orders by DEPT_STOCK, so index 0 is "01", index 1 is press "02" and index 2 is
    // "0205".
    const db::Row press = rows[1];
    EXPECT_EQ(press.text("DEPT_STOCK"), QStringLiteral("02"));
    EXPECT_EQ(press.text("SHOURS"), QStringLiteral("05:45"));
    // "05:45" is 5 hours 45 minutes, and 45 / 60 gives the 0.75 of HOURS: the same time in both
    // its text and its decimal form.
    EXPECT_NEAR(press.number("HOURS"), 5.75, 1e-9);
    EXPECT_EQ(press.text("SNCHGHOURS"), QStringLiteral("00:00"));
    const db::Row paper = rows[2]; // "0205" sorts before "03"
    EXPECT_EQ(paper.text("DEPT_STOCK"), QStringLiteral("0205"));
    EXPECT_NEAR(paper.number("QTY"), 1600, 1e-9);
    EXPECT_EQ(paper.text("SHOURS"), QStringLiteral("00:00"));

    // The posted file keeps the rollback journal.
    auto raw = QSqlDatabase::addDatabase("QSQLITE", "rawposted");
    {
        raw.setDatabaseName(posted());
        ASSERT_TRUE(raw.open());
        QSqlQuery q(raw);
        // SQLite answers "delete" when the file uses the rollback journal rather than write-ahead
        // logging.
        q.exec("PRAGMA journal_mode");
        q.next();
        EXPECT_EQ(q.value(0).toString().toLower(), QStringLiteral("delete"));
        raw.close();
    }
    // The handle is dropped before removeDatabase; Qt warns about a connection that is still in
    // use otherwise.
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase("rawposted");
}

TEST_F(Posting, PostingAgainAsksAndANarrowerRangeLeavesOnlyItsRows)
{
    auto v = openView(QStringLiteral("1003"));
    v->postJob();
    m_prompter.clear();
    // The queued No answers the repost question, so this second posting leaves the six rows of the
    // first.
    m_prompter.answer(Answer::No);
    v->postJob();
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked()[0].text, QStringLiteral("Job already posted.  Post again?"));
    // The question defaults to No, so a repost needs the user's explicit Yes.
    EXPECT_EQ(m_prompter.asked()[0].defaultButton, std::optional<Answer>(Answer::No));
    EXPECT_EQ(postedRows(QStringLiteral("00001003")).size(), 6);

    m_prompter.clear();
    m_prompter.answer(Answer::Yes);
    // With the range narrowed to the posting's own day, only department "04" has rows; the repost
    // replaces the earlier six rows rather than adding to them, so exactly one remains.
    v->findChild<QComboBox *>(QStringLiteral("cmbDates"))->setCurrentIndex(1); // Today
    v->postJob();
    EXPECT_EQ(m_prompter.messages(), (QStringList{"Job already posted.  Post again?", "Job successfully posted."}));
    const db::Rows rows = postedRows(QStringLiteral("00001003"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].text("DEPT_STOCK"), QStringLiteral("04"));
    EXPECT_EQ(rows[0].date("DATE_START"), QDate(2007, 8, 27));
}

TEST_F(Posting, RowsThatCannotBeStoredWholeRefuseThePostingAndChangeNothing)
{
    const struct {
        const char *setUp;
        const char *undo;
        const char *says;
    } cases[] = {
        {"UPDATE JOBLOG SET ACCTNO = NULL WHERE JOB = '00001004'", "UPDATE JOBLOG SET ACCTNO = 'HARBOR' WHERE JOB = '00001004'",
         "The job has no account number"},
        {"UPDATE JOBLOG SET ACCTNAME = NULL WHERE JOB = '00001004'",
         "UPDATE JOBLOG SET ACCTNAME = 'Harbor Realty' WHERE JOB = '00001004'", "The job has no client name"},
        {"UPDATE JOBLOG SET PRODCODE = NULL WHERE JOB = '00001004'", "UPDATE JOBLOG SET PRODCODE = '04' WHERE JOB = '00001004'",
         "The job has no product code"},
        // A stock item whose id is a department's id, used on a job with labour there.
        {"INSERT INTO MODA (DATE, EMPLID, JOB, MATLCODE, QTY, ELAPSED) VALUES ('2007-08-23 00:00:00','03','00001004','02',10,'00:00')",
         "DELETE FROM MODA WHERE MATLCODE = '02'", "The department 02 and the stock item 02 share the id 02."},
    };
    // Stock item '02' has the same id as the press department; only the fourth case books it,
    // through MODA, so the first three cases never use it.
    db().exec("INSERT INTO STOCK (STOCKID, \"DESC\", THOUSPERCTN, COST1RATE, COST2RATE, COST3RATE, COST1IND, COST2IND, COST3IND) "
              "VALUES ('02', 'ODD ITEM', '1', '1', '1', '1', 1, 1, 1)");
    // Each case changes the register, opens a fresh view that reads the change, and undoes it
    // afterwards, so every case starts from the same job 00001004.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.says);
        db().exec(QString::fromLatin1(c.setUp));
        auto v = openView(QStringLiteral("1004"));
        m_prompter.clear();
        v->postJob();
        ASSERT_EQ(m_prompter.messages().size(), 1);
        EXPECT_TRUE(m_prompter.lastMessage().startsWith("Job 00001004 was not posted")) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(m_prompter.lastMessage().contains(QString::fromLatin1(c.says))) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(status(QStringLiteral("00001004")), 0);
        EXPECT_EQ(postedRows(QStringLiteral("00001004")).size(), 0);
        // A refused posting leaves the view without a posted-file path.
        EXPECT_EQ(v->postedDbPath(), QString());
        db().exec(QString::fromLatin1(c.undo));
    }
}

TEST_F(Posting, AnEmptyOrUnknownJobSaysSo)
{
    // A job gone from the register since it was shown (another station).
    auto v = openView(QStringLiteral("1004"));
    // The view still shows the job; the register row goes only now, so the posting finds it
    // missing at the moment of posting.
    db().exec("DELETE FROM JOBLOG WHERE JOB = '00001004'");
    v->postJob();
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job 00001004 is not in the job register; nothing was posted."});
    EXPECT_EQ(postedRows(QStringLiteral("00001004")).size(), 0);
    // The number deleted from the box: the job shown comes back, and nothing is posted.
    m_prompter.clear();
    // Typing an empty text and then pressing Backspace empties the box without accepting anything;
    // the posting then says nothing and the box shows the job again.
    test::WidgetDriver::typeInto(v->findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), QString());
    test::WidgetDriver::press(Qt::Key_Backspace);
    v->toolBar()->click(QStringLiteral("POST"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2"))->currentText(), QStringLiteral("00001004"));
    EXPECT_EQ(postedRows(QStringLiteral("00001004")).size(), 0);
    // A register with no job: the view shows none, and Post says so.
    db().exec("DELETE FROM JOBLOG");
    // A view opened on an empty register has nothing in its job box to post.
    auto empty = std::make_unique<cost::JobCostView>(true);
    empty->show();
    empty->postJob();
    EXPECT_EQ(m_prompter.messages(), QStringList{"No job to post: the job box is empty."});
}

TEST_F(Posting, AJobTypedButNotAcceptedIsAcceptedBeforeAnythingIsPosted)
{
    auto v = openView(QStringLiteral("1003"));
    auto typeWithoutEnter = [&](const QString &keys) {
        test::WidgetDriver::typeInto(v->findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), keys);
    };
    // Not a job: nothing is posted, and the shown job is back in the box.
    m_prompter.clear();
    // The text is typed but Enter is not pressed; the posting accepts it first, padding "4711" to
    // the eight digits of "00004711".
    typeWithoutEnter(QStringLiteral("4711"));
    v->toolBar()->click(QStringLiteral("POST"));
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job 00004711 is not on file."});
    EXPECT_EQ(v->job(), QStringLiteral("00001003"));
    EXPECT_EQ(status(QStringLiteral("00001003")), 0);
    // The file may not exist at all when nothing was ever posted, so its existence is checked
    // before any rows are read.
    EXPECT_FALSE(QFile::exists(posted()) && postedRows(QStringLiteral("00001003")).size() > 0);
    // A job of the list: it is shown, and it is the job posted.
    m_prompter.clear();
    typeWithoutEnter(QStringLiteral("1005"));
    v->toolBar()->click(QStringLiteral("POST"));
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
    EXPECT_EQ(v->job(), QStringLiteral("00001005"));
    EXPECT_EQ(status(QStringLiteral("00001005")), 1);
    EXPECT_EQ(status(QStringLiteral("00001003")), 0);
    const db::Rows rows = postedRows(QStringLiteral("00001005"));
    EXPECT_EQ(rows.size(), v->detailRows().size());
}

TEST_F(Posting, AnOlderTableIsUpgradedAndKeepsItsRows)
{
    {
        // The older layout keeps PARTNO in its unique key; its one row, for job 00000900, must
        // survive the upgrade.
        auto p = db::Database::create(posted());
        p->exec("CREATE TABLE POSTED (JOB TEXT(8), INV_DATE DATETIME, DATE_START DATETIME, DATE_END DATETIME, DEPT_STOCK TEXT(4), "
                "DESCR TEXT(255), QTY DOUBLE, COST DOUBLE, PCT DOUBLE, RETAIL DOUBLE, PO_NO TEXT(20), ACCTNO TEXT(10), "
                "ACCTNAME TEXT(25), SHIP_TO TEXT(20), CONTACT TEXT(25), PROD_CODE TEXT(2), PARTNO INTEGER)");
        p->exec("CREATE UNIQUE INDEX PrimaryKey ON POSTED (JOB, DEPT_STOCK, PARTNO)");
        p->exec("INSERT INTO POSTED (JOB, DEPT_STOCK, DESCR, COST, PARTNO) VALUES ('00000900', '01', 'Prepress', 12.5, 1)");
    }
    auto v = openView(QStringLiteral("1005"));
    v->postJob();
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
    auto p = db::Database::open(posted(), db::Database::Mode::Private, db::Database::Journal::Rollback);
    for (const char *c : {"NCHGHOURS", "SNCHGHOURS", "HOURS", "SHOURS"})
        EXPECT_TRUE(p->hasField("POSTED", c)) << c;
    // The upgrade adds the four hours columns and removes PARTNO.
    EXPECT_FALSE(p->hasField("POSTED", "PARTNO"));
    EXPECT_EQ(p->scalar("SELECT COST FROM POSTED WHERE JOB = '00000900'").toDouble(), 12.5);
    EXPECT_EQ(p->scalar("SELECT COUNT(*) FROM POSTED WHERE JOB = '00001005'").toInt(), 2);
    // With PARTNO gone, a second row with the same JOB and DEPT_STOCK is still refused, so the
    // upgraded table stays unique on those two columns.
    EXPECT_THROW(p->exec("INSERT INTO POSTED (JOB, DEPT_STOCK) VALUES ('00000900', '01')"), db::DbError);
    // Preparing again (another station, say) changes nothing and fails nothing.
    EXPECT_NO_THROW(preparePostedTable(*p, "main"));
}

TEST_F(Posting, CompatibleModeMarksJobLogInsideTheTransaction)
{
    compatible();
    // No "Job.log": nothing posted, the job stays open.
    auto v = openView(QStringLiteral("1006"));
    v->postJob();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    // Said as any posting failure: one line break, then the support request.
    EXPECT_EQ(m_prompter.lastMessage(), dosDir() + QStringLiteral("Job.log is empty\n") + supportSentence());
    EXPECT_EQ(status(QStringLiteral("00001006")), 0);
    EXPECT_EQ(postedRows(QStringLiteral("00001006")).size(), 0);

    // The job missing from "Job.log": the same.
    writeJobLog({QStringLiteral("00001005")});
    m_prompter.clear();
    v->postJob();
    EXPECT_TRUE(m_prompter.lastMessage().startsWith("Job 00001006 in ")) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(status(QStringLiteral("00001006")), 0);
    // Record 2 holds job 00001005; the failed posting of 00001006 leaves it at '0'.
    EXPECT_EQ(jobLogStatus(2), '0');

    // Held twice: the first record is marked.
    writeJobLog({QStringLiteral("00001005"), QStringLiteral("00001006"), QStringLiteral("00001006")});
    m_prompter.clear();
    v->postJob();
    // The register now holds records 2 to 4 as 00001005, 00001006 and 00001006; only record 3, the
    // first 00001006, becomes '1'.
    EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
    EXPECT_EQ(status(QStringLiteral("00001006")), 1);
    EXPECT_EQ(jobLogStatus(2), '0');
    EXPECT_EQ(jobLogStatus(3), '1');
    EXPECT_EQ(jobLogStatus(4), '0');
}

TEST_F(Posting, EveryFailureOfJobLogEndsWithTheSupportRequest)
{
    // The cases run in order on one view and one directory: the first needs no register yet, and
    // the third removes the file the second wrote.
    compatible();
    auto v = openView(QStringLiteral("1006"));
    struct Case {
        const char *name;
        std::function<void()> setUp;
        std::function<bool(const QString &)> says;
    };
    const Case cases[] = {
        {"no register", [] {}, [&](const QString &t) { return t == dosDir() + QStringLiteral("Job.log is empty"); }},
        {"the job missing", [&] { writeJobLog({QStringLiteral("00001005")}); },
         [&](const QString &t) { return t == QStringLiteral("Job 00001006 in %1JOB.LOG not found").arg(dosDir()); }},
        {"a register that cannot be opened",
         [&] {
             // The JOB.LOG left by the second case is removed, and a directory then takes the name
             // Job.log, so the register cannot be read as a file.
             QFile::remove(dosDir() + QStringLiteral("JOB.LOG"));
             QDir().mkpath(dosDir() + QStringLiteral("Job.log"));
         },
         [](const QString &t) { return t.startsWith(QStringLiteral("Error ")) && t.contains(QStringLiteral("Job.log")); }},
    };
    for (const Case &c : cases) {
        c.setUp();
        m_prompter.clear();
        v->toolBar()->click(QStringLiteral("POST"));
        ASSERT_EQ(m_prompter.messages().size(), 1) << c.name;
        const QString shown = m_prompter.lastMessage();
        // The support request follows a single line break, so the text before it is compared on
        // its own.
        const QString tail = QStringLiteral("\n") + supportSentence();
        ASSERT_TRUE(shown.endsWith(tail)) << c.name << ": " << shown.toStdString();
        const QString text = shown.chopped(tail.size());
        EXPECT_TRUE(c.says(text)) << c.name << ": " << text.toStdString();
        // A trailing line break left in the text would show as a blank line before the request.
        EXPECT_FALSE(text.endsWith(QLatin1Char('\n'))) << c.name << ": one line break, not a blank line";
        EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning) << c.name;
        // Every case leaves the job open in the database and posts none of its rows.
        EXPECT_EQ(status(QStringLiteral("00001006")), 0) << c.name;
        EXPECT_EQ(postedRows(QStringLiteral("00001006")).size(), 0) << c.name;
    }
}

TEST_F(Posting, AFailedCommitPutsTheJobLogStatusBack)
{
    compatible();
    writeJobLog({QStringLiteral("00001007")});
    auto v = openView(QStringLiteral("1007"));
    QString file;
    ASSERT_TRUE(getPostedDb(state().dataDir, &file).ok());
    {
        // The table is prepared beforehand, so the posting below reaches its commit instead of
        // failing while it creates the table.
        auto prep = db::Database::open(file, db::Database::Mode::Private, db::Database::Journal::Rollback);
        preparePostedTable(*prep, "main");
    }
    // Another program reads the posted file through the whole posting, so
    // its commit cannot finish (after the engine's wait for the lock).
    auto reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
    {
        reader.setDatabaseName(file);
        ASSERT_TRUE(reader.open());
        QSqlQuery q(reader);
        // The open read transaction holds a shared lock on the file under the rollback journal, so
        // the posting's commit cannot take the exclusive lock it needs and fails.
        ASSERT_TRUE(q.exec("BEGIN"));
        ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM POSTED"));
        ASSERT_TRUE(q.next());
        // Compatible mode is set to true in the request, so Job.log is marked inside the posting's
        // transaction.
        PostingRequest req{checkedJobNumber(QStringLiteral("00001007")).number, {}, file, QDate(2007, 8, 27), {state().dosDir, true, nullptr}};
        // The callback answers true to any question it is asked, so nothing stops the posting
        // before its commit.
        const Outcome o = postJobLines(*state().db, req, [] { return true; });
        EXPECT_TRUE(o.isFailed()) << o.message().toStdString();
        // The statement is finished before the rollback; the read transaction otherwise stays busy
        // with its open query.
        q.finish();
        q.exec("ROLLBACK");
    }
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase("reader");
    // Job.log's status byte goes back to '0' because the commit failed after Job.log had been
    // marked.
    EXPECT_EQ(jobLogStatus(2), '0');
    EXPECT_EQ(status(QStringLiteral("00001007")), 0);
    EXPECT_EQ(postedRows(QStringLiteral("00001007")).size(), 0);
}

// The posted-jobs file is made new by the posting, under its very name: a
// link another user put there, dangling or to a victim's empty file, is
// neither made through nor written over. The posting is refused in words
// that name the link, the job stays open, and the victim's file is as it was.
TEST_F(Posting, APostedJobsFileIsNeverMadeThroughALink)
{
    QTemporaryDir home;
    // Two link targets: one file that does not exist, and an existing empty file.
    const QString victim = home.filePath(QStringLiteral("empty.db")), dangling = home.filePath(QStringLiteral("new.db"));
    {
        QFile empty(victim);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    for (const QString &target : {dangling, victim}) {
        SCOPED_TRACE(target.toStdString());
        // Each round removes whatever is at the posted path first, so the link can be made afresh.
        QFile::remove(posted());
        ASSERT_TRUE(QFile::link(target, posted()));
        auto v = openView(QStringLiteral("1003"));
        m_prompter.clear();
        v->toolBar()->click(QStringLiteral("POST"));
        EXPECT_TRUE(m_prompter.messages().join(QLatin1Char('\n')).contains(QStringLiteral("'%1' is a symbolic link").arg(posted())))
            << m_prompter.messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(status(QStringLiteral("00001003")), 0);
        // Following the link would have made the dangling target.
        EXPECT_FALSE(QFile::exists(dangling));
        // Writing through the link would have changed the empty file's size.
        EXPECT_EQ(QFileInfo(victim).size(), 0);
        // The link itself stays in place; the posting neither deletes nor replaces it.
        EXPECT_TRUE(QFileInfo(posted()).isSymLink());
    }
}

} // namespace
