// The refresh lock between processes, the periodic loads and the start-up
// refresh.
#include "ImportFixture.h"

#include "database/ProgramState.h"
#include "dos/import/Refresh.h"
#include "dos/import/RefreshLock.h"
#include "viewkit/RefreshHold.h"

#include <QFile>
#include <QProcess>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {
const QDate kToday(2007, 8, 27);

class Refresh : public ImportTest {
protected:
    bool lockRow() { return db().scalar(QStringLiteral("SELECT REFRESHING FROM REFRESHING")).toBool(); }

    void writeToday()
    {
        JobFields j;
        writeDos(QStringLiteral("job.log"), lastRecordHeader(2, 255) + jobLogRecord(j));
        writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"));
        writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001"));
    }
};

class FakeSplash : public SplashFeedback {
public:
    void setStatus(const QString &text) override { status = text; statuses << text; }
    void setRange(int, int) override { ++ranges; }
    void setValue(int) override {}
    void hideProgress() override { hidden = true; }
    void remove() override { removed = true; }
    bool bringBack() override { broughtBack = true; return true; }
    QString status;
    QStringList statuses;
    int ranges = 0;
    bool hidden = false, removed = false, broughtBack = false;
};
} // namespace

TEST_F(Refresh, TwoProcessesRacingForTheLockNeverHoldItAtOnce)
{
    const QString log = path(QStringLiteral("lock.log"));
    QList<QProcess *> helpers;
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(DK_LOCK_HELPER), {state().gDBPath, QStringLiteral("300"), log});
        helpers << p;
    }
    int taken = 0;
    for (QProcess *p : helpers) {
        ASSERT_TRUE(p->waitForFinished(20000));
        taken += p->readAllStandardOutput().contains("taken") ? 1 : 0;
        delete p;
    }
    EXPECT_GE(taken, 1);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QPair<qint64, qint64>> spans;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            spans << qMakePair(line.split(' ')[0].toLongLong(), line.split(' ')[1].toLongLong());
    EXPECT_EQ(spans.size(), taken);
    for (int a = 0; a < spans.size(); ++a)
        for (int b = a + 1; b < spans.size(); ++b)
            EXPECT_TRUE(spans[a].second <= spans[b].first || spans[b].second <= spans[a].first) << "two holders at once";
    EXPECT_FALSE(lockRow());
}

TEST_F(Refresh, AHeldLockKeepsOthersOutAndOnlyItsHolderReleasesIt)
{
    QProcess holder;
    holder.start(QStringLiteral(DK_LOCK_HELPER), {state().gDBPath, QStringLiteral("1500"), path(QStringLiteral("l.log"))});
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAllStandardOutput().contains("taken"));
    writeToday();
    const RefreshRun run = runPeriodicLoads(state().gDBPath, m_dosDir, kToday, true);
    EXPECT_TRUE(run.lockedElsewhere);
    EXPECT_FALSE(run.committed);
    EXPECT_TRUE(lockRow()) << "a station that did not get the lock must not clear it";
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_FALSE(lockRow());
}

TEST_F(Refresh, ALockLeftByAStationThatStoppedIsTakenOver)
{
    QProcess crashed;
    crashed.start(QStringLiteral(DK_LOCK_HELPER), {state().gDBPath, QStringLiteral("0"), path(QStringLiteral("l.log")), QStringLiteral("crash")});
    ASSERT_TRUE(crashed.waitForFinished(10000));
    ASSERT_TRUE(lockRow());
    writeToday();
    const RefreshRun run = runPeriodicLoads(state().gDBPath, m_dosDir, kToday, true);
    EXPECT_FALSE(run.lockedElsewhere);
    EXPECT_TRUE(run.committed);
    EXPECT_FALSE(lockRow());
}

TEST_F(Refresh, PeriodicLoadsCommitTogetherOrNotAtAll)
{
    writeToday();
    RefreshRun run = runPeriodicLoads(state().gDBPath, m_dosDir, kToday, true);
    ASSERT_TRUE(run.committed) << run.errors.toStdString();
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
    EXPECT_EQ(count(QStringLiteral("MODA")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, CODE FROM JOB")), QStringList{"00001234|01001"});

    // A second job and a damaged detail file: nothing of this run stays.
    JobFields j1, j2;
    j2.job = "00001235";
    writeDos(QStringLiteral("job.log"), lastRecordHeader(3, 255) + jobLogRecord(j1) + jobLogRecord(j2));
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") +
                                                modaLine("07", "10:00", "11:00", "01:00", "00001235", "01002"));
    writeDos(QStringLiteral("00001235.dat"), lastRecordHeader(5, 35));
    const QStringList before = everything();
    run = runPeriodicLoads(state().gDBPath, m_dosDir, kToday, true);
    EXPECT_FALSE(run.committed);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("00001235.dat"))) << run.errors.toStdString();
    EXPECT_EQ(everything(), before);
    EXPECT_FALSE(lockRow());

    // Without details (the labour-line editor in entry) the rest loads.
    run = runPeriodicLoads(state().gDBPath, m_dosDir, kToday, false);
    EXPECT_TRUE(run.committed);
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 2);
    EXPECT_EQ(count(QStringLiteral("MODA")), 2);
}

TEST_F(Refresh, APeriodicRefreshWaitsWhileSomethingElseRuns)
{
    writeToday();
    {
        viewkit::RefreshHold saving;
        EXPECT_TRUE(refreshMustWait());
        EXPECT_FALSE(PeriodicRefresh());
        EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    }
    EXPECT_FALSE(refreshMustWait());
    EXPECT_TRUE(PeriodicRefresh());
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

TEST_F(Refresh, PeriodicLoaderErrorsAreShownOnce)
{
    writeDos(QStringLiteral("Employee.dat"), QByteArray()); // not read by the periodic refresh
    writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "13/45/07", "08:00", "09:30", "01:30", "01001"));
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"));
    EXPECT_FALSE(PeriodicRefresh());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("The following errors occurred while trying to refresh:\n\n")));
    EXPECT_EQ(count(QStringLiteral("MODA")), 0);
}

TEST_F(Refresh, StartupRefreshShowsItsProgressAndSaysDataRefreshed)
{
    writeToday();
    writeDos(QStringLiteral("Employee.dat"), employeeHeaderRecord(2) + employeeRecord(1, "07", "JANE DOE", "8"));
    FakeSplash splash;
    const StartupRefreshResult r = LoadData(splash);
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_FALSE(r.endProgram);
    EXPECT_EQ(splash.status, QStringLiteral("Data Refreshed."));
    EXPECT_TRUE(splash.hidden);
    EXPECT_GT(splash.ranges, 0);
    EXPECT_TRUE(splash.statuses.contains(QStringLiteral("Finished loading data...")));
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES")), QStringList{"07|JANE DOE"});
    EXPECT_EQ(count(QStringLiteral("JOB")), 1);
    EXPECT_FALSE(lockRow());
}

TEST_F(Refresh, StartupLoaderErrorsAskWhetherToGoOn)
{
    writeToday();
    writeDos(QStringLiteral("Employee.dat"), employeeHeaderRecord(9));
    for (const auto answer : {Prompter::Answer::Ok, Prompter::Answer::Cancel}) {
        m_prompter.clear();
        m_prompter.answer(answer);
        FakeSplash splash;
        const StartupRefreshResult r = LoadData(splash);
        EXPECT_TRUE(r.error.isEmpty());
        EXPECT_EQ(r.endProgram, answer == Prompter::Answer::Cancel);
        EXPECT_TRUE(splash.removed);
        EXPECT_EQ(splash.broughtBack, answer == Prompter::Answer::Ok);
        const QString q = m_prompter.lastMessage();
        EXPECT_TRUE(q.startsWith(QStringLiteral("The following errors occurred during initialization:\n\n"))) << q.toStdString();
        // Employees failed; the three later loaders each add a line break.
        EXPECT_TRUE(q.contains(QStringLiteral("Employee.dat)\n\n\n\n\n\nThese are not critical errors. "))) << q.toStdString();
        EXPECT_TRUE(q.endsWith(QStringLiteral("Proceed with Dravick?")));
        EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
        EXPECT_FALSE(lockRow());
    }
}
