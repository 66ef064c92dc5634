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
    EXPECT_EQ(dlg.cboClientID->currentText(), QStringLiteral("<All>"));
    EXPECT_EQ(dlg.lstJob->count(), 10);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << "stand-alone mode shows no confirmation";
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
