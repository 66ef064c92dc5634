// Archiving: one transaction per job, columns by name, the DOS steps inside,
// the run stopping at the first failure.
#include "JobsFixture.h"

#include "shop/jobs/JobArchive.h"
#include "jobs/ArchiveJobsDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include "shop/DosWriteContext.h"
#include "viewkit/FailureBox.h"

#include <algorithm>

using namespace dk;
using namespace dk::jobs;

namespace {

class JobArchiveTest : public test::JobsTest {
protected:
    JobArchive::RunResult run(const QStringList &jobs)
    {
        JobArchive a(sharedDatabase());
        EXPECT_TRUE(a.prepare().ok());
        return a.archive(test::jobNos(jobs), shop::dosContext());
    }
    int count(const QString &table, const QString &job)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE JOB = ?").arg(table), {job}).toInt();
    }
};

TEST_F(JobArchiveTest, AJobMovesWithAllItsColumnsAndLines)
{
    exec(QStringLiteral("ALTER TABLE JOBLOG ADD COLUMN PRINTSTATUS INTEGER"));
    exec(QStringLiteral("UPDATE JOBLOG SET PRINTSTATUS = 3 WHERE JOB = '00001003'"));
    const QStringList before = rows(QStringLiteral("SELECT JOB, STARTDATE, ACCTNO, ACCTNAME, DESCRIPTION, \"DESC\", QTY, STATUS, DUETIME, CSRCODE, PRINTSTATUS FROM JOBLOG WHERE JOB = '00001003'"));
    const int lines = count(QStringLiteral("JOB"), QStringLiteral("00001003"));
    ASSERT_GT(lines, 0);

    const auto r = run({QStringLiteral("00001003")});
    ASSERT_TRUE(r.outcome.ok()) << r.outcome.message().toStdString();
    EXPECT_EQ(r.archived, QStringList{QStringLiteral("00001003")});
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, STARTDATE, ACCTNO, ACCTNAME, DESCRIPTION, \"DESC\", QTY, STATUS, DUETIME, CSRCODE, PRINTSTATUS FROM JOBARCH WHERE JOB = '00001003'")), before);
    EXPECT_EQ(count(QStringLiteral("JOBDETLARCH"), QStringLiteral("00001003")), lines);
    EXPECT_EQ(count(QStringLiteral("JOBLOG"), QStringLiteral("00001003")), 0);
    EXPECT_EQ(count(QStringLiteral("JOB"), QStringLiteral("00001003")), 0);
}

TEST_F(JobArchiveTest, ANumberUsedAgainReplacesItsArchiveRowAndAJobGoneIsSkipped)
{
    ASSERT_TRUE(run({QStringLiteral("00001002")}).outcome.ok());
    const int lines = count(QStringLiteral("JOBDETLARCH"), QStringLiteral("00001002"));
    // Gone from the register: skipped, its archive row kept.
    auto r = run({QStringLiteral("00001002"), QStringLiteral("00001005")});
    EXPECT_TRUE(r.outcome.ok());
    EXPECT_EQ(r.skipped, QStringList{QStringLiteral("00001002")});
    EXPECT_EQ(r.archived, QStringList{QStringLiteral("00001005")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT ACCTNO FROM JOBARCH WHERE JOB = '00001002'")).toString(), QStringLiteral("BLUEOAK"));

    // The number comes back as a new job and is archived again.
    exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO) VALUES ('00001002', 'ACME')"));
    exec(QStringLiteral("INSERT INTO JOB (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                        "VALUES ('00001002', '2026-01-05 00:00:00', '01', '1899-12-30 08:00:00', '1899-12-30 09:00:00', '01:00', '01001', 0)"));
    ASSERT_TRUE(run({QStringLiteral("00001002")}).outcome.ok());
    EXPECT_EQ(rows(QStringLiteral("SELECT ACCTNO FROM JOBARCH WHERE JOB = '00001002'")), QStringList{QStringLiteral("ACME")});
    EXPECT_EQ(count(QStringLiteral("JOBDETLARCH"), QStringLiteral("00001002")), lines + 1);
}

TEST_F(JobArchiveTest, CompatibleModeMovesTheDosRecordsToo)
{
    compatibleMode();
    writeDosJobLog({QStringLiteral("00001001"), QStringLiteral("00001002")});
    QFile dat(dosDir() + QStringLiteral("00001001.dat"));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("detail");
    dat.close();

    ASSERT_TRUE(run({QStringLiteral("00001001")}).outcome.ok());
    EXPECT_EQ(dosJobLog(), QStringList{QStringLiteral("00001002")});
    QFile his(dosDir() + QStringLiteral("Job.his"));
    ASSERT_TRUE(his.open(QIODevice::ReadOnly));
    EXPECT_EQ(his.readAll().mid(255, 8), QByteArray("00001001"));
    EXPECT_FALSE(QFile::exists(dosDir() + QStringLiteral("00001001.dat")));
    EXPECT_TRUE(QFile::exists(dosDir() + QStringLiteral("00001001.his")));
}

TEST_F(JobArchiveTest, TheRunStopsAtTheFirstFailureAndSaysWhichJob)
{
    compatibleMode();
    writeDosJobLog({QStringLiteral("00001001"), QStringLiteral("00001002")});
    // After the first job, the DOS history file becomes unwritable.
    ASSERT_TRUE(run({QStringLiteral("00001001")}).outcome.ok());
    QFile::remove(dosDir() + QStringLiteral("Job.his"));
    ASSERT_TRUE(QDir().mkpath(dosDir() + QStringLiteral("Job.his")));
    const int lines = count(QStringLiteral("JOB"), QStringLiteral("00001002"));

    const auto r = run({QStringLiteral("00001002"), QStringLiteral("00001003")});
    EXPECT_FALSE(r.outcome.ok());
    EXPECT_EQ(r.failedJob, QStringLiteral("00001002"));
    EXPECT_TRUE(archiveFailureText(r.failedJob, r.outcome).startsWith(QStringLiteral("During archive of job 00001002")));
    EXPECT_EQ(count(QStringLiteral("JOBLOG"), QStringLiteral("00001002")), 1) << "rolled back";
    EXPECT_EQ(count(QStringLiteral("JOB"), QStringLiteral("00001002")), lines);
    EXPECT_EQ(count(QStringLiteral("JOBARCH"), QStringLiteral("00001002")), 0);
    EXPECT_EQ(count(QStringLiteral("JOBLOG"), QStringLiteral("00001003")), 1) << "not reached";
    EXPECT_EQ(count(QStringLiteral("JOBARCH"), QStringLiteral("00001001")), 1) << "archived before stays archived";
}

// Jobs archived in one run until the third fails, in the database or in
// the DOS files: the two before it stay archived, the third is left whole
// where it was, the fourth is not reached.
struct ThirdJobFailure {
    const char *name;
    bool compatible;
    const char *sql; // what makes the third job fail
};

class JobArchiveFailureTest : public JobArchiveTest, public testing::WithParamInterface<ThirdJobFailure> {};

TEST_P(JobArchiveFailureTest, TheJobsBeforeAFailureStayArchivedAndTheFailedOneIsLeftWhole)
{
    const QStringList jobs{QStringLiteral("00001001"), QStringLiteral("00001002"), QStringLiteral("00001003"), QStringLiteral("00001004")};
    if (GetParam().compatible) {
        compatibleMode();
        writeDosJobLog(jobs);
    }
    exec(QString::fromLatin1(GetParam().sql));
    const QString third = jobs[2];
    const int lines = count(QStringLiteral("JOB"), third);
    ASSERT_GT(lines, 0);

    const auto r = run(jobs);
    EXPECT_FALSE(r.outcome.ok());
    EXPECT_EQ(r.failedJob, third);
    EXPECT_EQ(r.archived, jobs.mid(0, 2));
    for (const QString &job : jobs.mid(0, 2)) {
        EXPECT_EQ(count(QStringLiteral("JOBARCH"), job), 1) << job.toStdString();
        EXPECT_EQ(count(QStringLiteral("JOBLOG"), job), 0) << job.toStdString();
        EXPECT_EQ(count(QStringLiteral("JOB"), job), 0) << job.toStdString();
        EXPECT_GT(count(QStringLiteral("JOBDETLARCH"), job), 0) << job.toStdString();
    }
    for (const QString &job : jobs.mid(2)) {
        EXPECT_EQ(count(QStringLiteral("JOBARCH"), job), 0) << job.toStdString();
        EXPECT_EQ(count(QStringLiteral("JOBLOG"), job), 1) << job.toStdString();
        EXPECT_EQ(count(QStringLiteral("JOBDETLARCH"), job), 0) << job.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("JOB"), third), lines);
    if (GetParam().compatible) {
        EXPECT_EQ(dosJobLog(), jobs.mid(2));
        QFile his(dosDir() + QStringLiteral("Job.his"));
        ASSERT_TRUE(his.open(QIODevice::ReadOnly));
        const QByteArray history = his.readAll();
        EXPECT_TRUE(history.contains("00001001") && history.contains("00001002"));
        EXPECT_FALSE(history.contains("00001003"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, JobArchiveFailureTest,
    testing::Values(ThirdJobFailure{"InTheDatabase", false,
                                    "CREATE TRIGGER refuse_third BEFORE INSERT ON JOBDETLARCH WHEN NEW.JOB = '00001003' "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
                    ThirdJobFailure{"InTheDosFiles", true, "UPDATE JOBLOG SET QTY = -2000000000 WHERE JOB = '00001003'"}),
    [](const testing::TestParamInfo<ThirdJobFailure> &info) { return std::string(info.param.name); });

TEST_F(JobArchiveTest, ProgressIsToldWithNoTransactionOpen)
{
    // The window may run while it is told (another station's save, a timer):
    // no write of the run may be held open then.
    const QStringList jobs{QStringLiteral("00001001"), QStringLiteral("00001002"), QStringLiteral("00001003")};
    JobArchive a(sharedDatabase());
    ASSERT_TRUE(a.prepare().ok());
    QList<int> told;
    const auto r = a.archive(test::jobNos(jobs), shop::dosContext(), [&](int done) {
        told << done;
        auto other = open();
        other->exec(QStringLiteral("BEGIN IMMEDIATE"));
        other->exec(QStringLiteral("UPDATE JOBLOG SET QTY = QTY WHERE JOB = '00001004'"));
        other->exec(QStringLiteral("COMMIT"));
    });
    EXPECT_TRUE(r.outcome.ok()) << r.outcome.message().toStdString();
    EXPECT_EQ(r.archived, jobs);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_EQ(told.last(), 3);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
}

TEST_F(JobArchiveTest, AColumnTheArchiveLacksIsAddedNotLost)
{
    exec(QStringLiteral("ALTER TABLE JOBLOG ADD COLUMN PRESSNAME TEXT"));
    exec(QStringLiteral("UPDATE JOBLOG SET PRESSNAME = 'Heidelberg' WHERE JOB = '00001004'"));
    ASSERT_TRUE(run({QStringLiteral("00001004")}).outcome.ok());
    EXPECT_EQ(scalar(QStringLiteral("SELECT PRESSNAME FROM JOBARCH WHERE JOB = '00001004'")).toString(), QStringLiteral("Heidelberg"));
}

TEST_F(JobArchiveTest, TheDialogTicksClosedJobsAndArchivesTheTickedOnes)
{
    exec(QStringLiteral("INSERT INTO CLIENT (CLIENTID, NAME) VALUES ('O''HARE', 'O''Hare Press')"));
    ArchiveJobsDialog dlg;
    show(&dlg, QSize());
    ASSERT_EQ(dlg.lstJob->count(), 12);
    EXPECT_EQ(dlg.tickedJobs(), (QStringList{QStringLiteral("00001001"), QStringLiteral("00001002")}));
    EXPECT_EQ(dlg.lstJob->item(0)->text(), QStringLiteral("00001001 - Business cards, 4 names, full colour both sides"));

    dlg.cboClientID->setCurrentText(QStringLiteral("O'HARE"));
    settle();
    EXPECT_EQ(dlg.lstJob->count(), 0) << "a quote in the client text is a value like any other";
    dlg.cboClientID->setCurrentText(QStringLiteral("ACME"));
    settle();
    ASSERT_EQ(dlg.lstJob->count(), 2);
    dlg.btnAction[2]->click();   // Select All
    EXPECT_EQ(dlg.tickedJobs().size(), 2);
    dlg.btnAction[0]->click();   // Archive
    settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE ACCTNO = 'ACME'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBARCH WHERE ACCTNO = 'ACME'")).toInt(), 2);
    EXPECT_EQ(m_shell->refreshes, 1);
    EXPECT_EQ(dlg.cboClientID->currentText(), QStringLiteral("ACME")) << "the client chosen stays";
    EXPECT_EQ(dlg.lstJob->count(), 0);
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Jobs archived successfully.\n\nArchived: 2 jobs (00001001, 00001007).")});
}

// The user unticks two closed jobs and archives the rest: the list then
// holds the jobs still on file with the ticks the user left on them, a line
// shown before keeps its tick though another station closed its job
// meanwhile, a job saved meanwhile comes in as a new line (closed: ticked),
// the run is told in both modes, and a second Archive archives neither of
// the two.
class ArchiveDialogModes : public JobArchiveTest, public testing::WithParamInterface<bool> {
protected:
    // The job's line found through the Job box, then its tick turned with
    // the space bar in the list, as a user does from the Job box.
    void toggleFromJobBox(const QString &typed)
    {
        typeHere(typed);
        press(Qt::Key_Return);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("lstJob"));
        press(Qt::Key_Space);
        press(Qt::Key_Backtab);
    }
    static QStringList lines(ArchiveJobsDialog &dlg)
    {
        QStringList l;
        for (int i = 0; i < dlg.lstJob->count(); ++i)
            l << dlg.lstJob->item(i)->text().left(8) + (dlg.lstJob->item(i)->checkState() == Qt::Checked ? QStringLiteral(" x") : QString());
        return l;
    }
};

TEST_P(ArchiveDialogModes, JobsLeftUntickedStayUntickedAndTheRunIsTold)
{
    const bool compatible = GetParam();
    exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB <= '00001005'"));
    QStringList onFile = rows(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB"));
    if (compatible) {
        compatibleMode();
        writeDosJobLog(onFile);
    }
    ArchiveJobsDialog dlg;
    show(&dlg, QSize());
    ASSERT_EQ(dlg.tickedJobs(), (QStringList{"00001001", "00001002", "00001003", "00001004", "00001005"}));
    // From the Client box (where the dialog opens) to the Job box.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg.cboJobNo);
    toggleFromJobBox(QStringLiteral("1002"));
    toggleFromJobBox(QStringLiteral("1004"));
    ASSERT_EQ(dlg.tickedJobs(), (QStringList{"00001001", "00001003", "00001005"}));

    // Meanwhile another station closes a job listed open and saves a new closed one.
    exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = '00001006'"));
    exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO, \"DESC\", STATUS) VALUES ('00001013', 'HARBOR', 'Yard signs', 1)"));
    if (compatible)
        writeDosJobLog(onFile << QStringLiteral("00001013"));

    click(&dlg, QStringLiteral("btnAction0")); // Archive
    settle();
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Jobs archived successfully.\n\nArchived: 3 jobs (00001001, 00001003, 00001005).")});
    EXPECT_EQ(lines(dlg), (QStringList{"00001002", "00001004", "00001006", "00001007", "00001008", "00001009", "00001010", "00001011",
                                       "00001012", "00001013 x"}));
    EXPECT_EQ(dlg.cboClientID->currentText(), QStringLiteral("<All>"));

    m_prompter.clear();
    click(&dlg, QStringLiteral("btnAction0")); // Archive again
    settle();
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Jobs archived successfully.\n\nArchived: 1 job (00001013).")});
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBARCH ORDER BY JOB")), (QStringList{"00001001", "00001003", "00001005", "00001013"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG WHERE STATUS = 1 ORDER BY JOB")), (QStringList{"00001002", "00001004", "00001006"}));
    EXPECT_EQ(lines(dlg), (QStringList{"00001002", "00001004", "00001006", "00001007", "00001008", "00001009", "00001010", "00001011",
                                       "00001012"}));
    if (compatible)
        EXPECT_EQ(dosJobLog(), (QStringList{"00001002", "00001004", "00001006", "00001007", "00001008", "00001009", "00001010", "00001011",
                                            "00001012"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ArchiveDialogModes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &info) { return info.param ? "Compatible" : "StandAlone"; });

// A run that meets a job another station archived meanwhile and then one
// that fails says what was archived, what was not and why, and leaves the
// jobs not archived ticked as the user left them.
TEST_F(JobArchiveTest, TheDialogSaysWhichJobsWereNotArchivedAndWhy)
{
    exec(QStringLiteral("CREATE TRIGGER refuse_1004 BEFORE INSERT ON JOBDETLARCH WHEN NEW.JOB = '00001004' "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ArchiveJobsDialog dlg;
    show(&dlg, QSize());
    // From the Client box into the list: the two closed jobs come ticked,
    // the next four are ticked with the space bar.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg.lstJob);
    press(Qt::Key_Down);
    for (int i = 0; i < 4; ++i) {
        press(Qt::Key_Down);
        press(Qt::Key_Space);
    }
    ASSERT_EQ(dlg.tickedJobs(), (QStringList{"00001001", "00001002", "00001003", "00001004", "00001005", "00001006"}));
    ASSERT_TRUE(run({QStringLiteral("00001002")}).outcome.ok()); // another station
    click(&dlg, QStringLiteral("btnAction0")); // Archive
    settle();
    ASSERT_EQ(m_prompter.messages().size(), 1);
    const QString told = m_prompter.lastMessage();
    const QString stop = told.section(QStringLiteral("\n\n"), 0, 0);
    EXPECT_TRUE(stop.startsWith(QStringLiteral("During archive of job 00001004 the following error was found:  "))) << stop.toStdString();
    EXPECT_TRUE(stop.endsWith(QStringLiteral("refused"))) << stop.toStdString();
    EXPECT_EQ(told, viewkit::failureText(stop + QStringLiteral("\n\nArchived before the stop: 2 jobs (00001001, 00001003).\n\n"
                                                              "Not archived, as no longer in the job register (archived or deleted "
                                                              "at another station): 1 job (00001002).\n\n"
                                                              "Not archived: job 00001004, where the run stopped, and 2 jobs "
                                                              "(00001005, 00001006) after it, which the run did not reach."),
                                         viewkit::FailureKind::Error));
    EXPECT_EQ(dlg.tickedJobs(), (QStringList{"00001004", "00001005", "00001006"}));
}

// The archive takes the numbers the job-number rule makes; a register key
// that is not in the form of eight digits (a database written by another
// program) is refused with a message, and nothing is archived.
TEST_F(JobArchiveTest, TheDialogRefusesAKeyThatIsNoJobNumber)
{
    exec(QStringLiteral("INSERT INTO CLIENT (CLIENTID, NAME) VALUES ('ZED', 'Zed Print')"));
    exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO, STATUS) VALUES ('12', 'ZED', 1), ('00000012', 'ZED', 1)"));
    ArchiveJobsDialog dlg;
    show(&dlg, QSize());
    dlg.cboClientID->setCurrentText(QStringLiteral("ZED"));
    settle();
    ASSERT_EQ(dlg.lstJob->count(), 2);
    dlg.btnAction[2]->click();   // Select All
    dlg.btnAction[0]->click();   // Archive
    settle();
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Job 12 cannot be archived: a job number has eight digits."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE ACCTNO = 'ZED'")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBARCH")).toInt(), 0);
}

// Esc closes the dialog wherever the focus is, as in every other dialog,
// and archives nothing.
TEST_F(JobArchiveTest, EscClosesTheDialogAndArchivesNothing)
{
    for (const char *focus : {"cboClientID", "lstJob", "btnAction2"}) {
        bool closed = false;
        test::whenModal([focus, &closed](QWidget *w) {
            auto *dlg = static_cast<ArchiveJobsDialog *>(w);
            ASSERT_FALSE(dlg->tickedJobs().isEmpty());
            QWidget *box = dlg->findChild<QWidget *>(QString::fromLatin1(focus));
            box->setFocus();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Escape);
            closed = !dlg->isVisible();
        }, "dk::jobs::ArchiveJobsDialog");
        ArchiveJobsDialog::start();
        EXPECT_TRUE(closed) << focus;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBARCH")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt(), 12);
}

} // namespace
