// The periodic loads: what a tick reads and writes when the DOS files have
// not changed, when one record has, and when a file is rewritten behind the
// size and time it had; the refresh lock between stations.
#include "RefreshFixture.h"

#include "database/ProgramState.h"
#include "dos/load/LoadMemo.h"
#include "dos/load/PeriodicLoads.h"
#include "dos/load/DosLoader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {

// A shop of three jobs with today's lines; every write the loads make to
// the tables they fill, and to the lock's row, is logged by triggers.
class PeriodicLoads : public RefreshTest {
protected:
    void SetUp() override
    {
        RefreshTest::SetUp();
        // N is an INTEGER PRIMARY KEY, so SQLite gives it rising values and ORDER BY N returns the
        // writes in the order they were made.
        db().exec(QStringLiteral("CREATE TABLE LOADWRITES (N INTEGER PRIMARY KEY, WHAT TEXT)"));
        // Creates fifteen triggers, one for each table and statement kind. REFRESHING is the
        // lock's table, so taking and giving up the lock are logged as well.
        for (const QString table : {"JOBLOG", "MODA", "JOB", "CONCUR", "REFRESHING"}) {
            for (const QString op : {"INSERT", "UPDATE", "DELETE"}) {
                // Which job a row of JOBLOG or JOB is of.
                const QString job = table == QLatin1String("JOBLOG") || table == QLatin1String("JOB")
                                        ? QStringLiteral(" || ' ' || %1.JOB").arg(op == QLatin1String("DELETE") ? "OLD" : "NEW")
                                        : QString();
                // For JOBLOG and JOB the job number is appended, taken from OLD on DELETE since a
                // deleted row has no NEW. An update of job 1235 logs "JOBLOG UPDATE 00001235";
                // other tables log just "MODA INSERT" and the like.
                db().exec(QStringLiteral("CREATE TRIGGER log_%1_%2 AFTER %2 ON %1 BEGIN INSERT INTO LOADWRITES (WHAT) VALUES ('%1 %2'%3); END")
                              .arg(table, op, job));
            }
        }
        // The shop files are written after the triggers exist but before any tick, so everything
        // the first tick writes is logged.
        writeShop();
    }

    // The writes logged since the last call.
    QStringList writes()
    {
        // Reading and then emptying the log makes each call return only what was written since the
        // previous call; a call whose result is dropped just resets the log.
        const QStringList w = rows(QStringLiteral("SELECT WHAT FROM LOADWRITES ORDER BY N"));
        db().exec(QStringLiteral("DELETE FROM LOADWRITES"));
        return w;
    }

    // The true asks for detail files to be loaded as well. tick() passes the fixture's memo so
    // successive ticks share it, while tick(nullptr) runs with no memo.
    RefreshRun tick(LoadMemo *memo) { return runPeriodicLoads(state().dbPath, m_dosDir, today(), true, memo); }
    RefreshRun tick() { return tick(&m_memo); }

    static JobFields job(const QByteArray &number, const QByteArray &desc)
    {
        // Every other field keeps JobFields' default, so the records differ only in number and
        // description.
        JobFields j;
        j.job = number;
        j.desc = desc;
        return j;
    }
    void writeJobLog(const QByteArray &thirdDesc)
    {
        // The header says 4: itself as record 1 and the three jobs as records 2 to 4. Only the
        // third description varies between calls.
        writeDos(QStringLiteral("job.log"), lastRecordHeader(4, 255) + jobLogRecord(job("00001234", "CARDS")) +
                                                jobLogRecord(job("00001235", "LETTERHEAD")) + jobLogRecord(job("00001236", thirdDesc)));
    }
    void writeShop()
    {
        writeDos(QStringLiteral("concur.brk"), "88887\r\n88888\r\n");
        writeJobLog("FLYERS");
        // The day file books jobs 1234 and 1236, each of which gets a detail file below; job 1235
        // stands only in the job log.
        writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") +
                                                    modaLine("09", "10:00", "11:00", "01:00", "00001236", "01002"));
        // Header 2 means the header plus one detail record.
        writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001"));
        writeDos(QStringLiteral("00001236.dat"), lastRecordHeader(2, 35) + detailRecord("09", "08/27/07", "10:00", "11:00", "01:00", "01002"));
    }

    void appendDos(const QString &name, const QByteArray &bytes)
    {
        QFile f(dos(name));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    }

    // Rewrites a DOS file with other bytes of the same size, and puts its
    // time of change back as it was.
    void rewriteBehindSizeAndTime(const QString &name, const QByteArray &bytes)
    {
        const QFileInfo before(dos(name));
        // The new bytes must match the old size, so that only the content differs from what a size
        // check would see.
        ASSERT_EQ(before.size(), bytes.size());
        const QDateTime changed = before.lastModified();
        writeDos(name, bytes);
        QFile f(dos(name));
        // The file is opened because setFileTime works on an open file; the time is set after
        // writeDos, whose write moves it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
        f.close();
        const QFileInfo after(dos(name));
        // Size and time read back as before, so nothing in them shows the change.
        ASSERT_EQ(after.size(), before.size());
        ASSERT_EQ(after.lastModified(), changed);
    }

    // Every tick() in one test shares this memo, so it carries over from one tick to the next.
    LoadMemo m_memo;
};

} // namespace

TEST_F(PeriodicLoads, ATickWithNothingChangedComparesNoRowAndWritesNothing)
{
    const RefreshRun first = tick();
    ASSERT_TRUE(first.committed) << first.errors.toStdString();
    EXPECT_FALSE(writes().isEmpty());
    // A row put out of step by hand: only a tick that compares it with its
    // record puts it right.
    db().exec(QStringLiteral("UPDATE JOBLOG SET ACCTNAME = 'BY HAND' WHERE JOB = '00001235'"));
    // Clears the hand edit's own JOBLOG UPDATE from the log, so only the tick's writes are checked
    // next.
    writes();

    const RefreshRun again = tick();
    // With the memo and no file changed, the tick stops before taking the lock: it is unchanged,
    // not committed and not lockedElsewhere.
    EXPECT_TRUE(again.unchanged);
    EXPECT_FALSE(again.committed);
    EXPECT_FALSE(again.lockedElsewhere);
    EXPECT_EQ(writes(), QStringList()) << "not even the lock's row";
    // The hand edit survives because no record was compared against its row.
    EXPECT_EQ(rows(QStringLiteral("SELECT ACCTNAME FROM JOBLOG WHERE JOB = '00001235'")), QStringList{"BY HAND"});

    // Without the memo every record is compared again.
    const RefreshRun full = tick(nullptr);
    EXPECT_TRUE(full.committed);
    EXPECT_FALSE(full.unchanged);
    // The lock's row is written on taking and on giving up the lock, around the one JOBLOG update
    // the full comparison found; rows that still match are not written.
    EXPECT_EQ(writes(), QStringList({"REFRESHING UPDATE", "JOBLOG UPDATE 00001235", "REFRESHING UPDATE"}));
}

TEST_F(PeriodicLoads, OneChangedRecordUpdatesExactlyItsRow)
{
    ASSERT_TRUE(tick().committed);
    db().exec(QStringLiteral("UPDATE JOBLOG SET ACCTNAME = 'BY HAND' WHERE JOB = '00001235'"));
    writes();
    // Only job 1236's description differs in the rewritten file.
    writeJobLog("POSTERS");
    const RefreshRun run = tick();
    EXPECT_TRUE(run.committed) << run.errors.toStdString();
    // Only the changed record's row is written; 1235's hand edit is kept because its record did
    // not change.
    EXPECT_EQ(writes(), QStringList({"REFRESHING UPDATE", "JOBLOG UPDATE 00001236", "REFRESHING UPDATE"}));
    // DESCRIPTION appears as DESC and DESC2 joined by a space, DESC2 being JobFields' default.
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, \"DESC\", DESCRIPTION, ACCTNAME FROM JOBLOG ORDER BY JOB")),
              QStringList({"00001234|CARDS|CARDS TWO SIDED|ACME PRINTING", "00001235|LETTERHEAD|LETTERHEAD TWO SIDED|BY HAND",
                           "00001236|POSTERS|POSTERS TWO SIDED|ACME PRINTING"}));
    // The memo now knows the rewritten file, so the next tick finds nothing changed.
    EXPECT_TRUE(tick().unchanged);
}

TEST_F(PeriodicLoads, AFileRewrittenBehindItsSizeAndTimeIsStillLoaded)
{
    ASSERT_TRUE(tick().committed);
    writes();
    struct Case {
        const char *file;
        QByteArray bytes;
        QStringList written;
    };
    // Each case swaps in text of the same length: FLYERS becomes FLIERS, codes 01002 and 01001
    // become 01003 and 01004, and break code 88888 becomes 88889. written lists the logged writes
    // each case expects.
    const Case cases[] = {
        {"job.log", lastRecordHeader(4, 255) + jobLogRecord(job("00001234", "CARDS")) + jobLogRecord(job("00001235", "LETTERHEAD")) +
                        jobLogRecord(job("00001236", "FLIERS")),
         {"JOBLOG UPDATE 00001236"}},
        {"moda0827.07",
         modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") + modaLine("09", "10:00", "11:00", "01:00", "00001236", "01003"),
         {"MODA INSERT"}},
        {"00001234.dat", lastRecordHeader(2, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01004"),
         {"JOB INSERT 00001234", "JOB DELETE 00001234"}},
        {"concur.brk", "88887\r\n88889\r\n", {"CONCUR DELETE", "CONCUR DELETE", "CONCUR INSERT", "CONCUR INSERT"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // The cases run in turn on the same shop, each one after the previous tick committed.
        rewriteBehindSizeAndTime(QString::fromLatin1(c.file), c.bytes);
        const RefreshRun run = tick();
        EXPECT_TRUE(run.committed) << run.errors.toStdString();
        QStringList w = writes();
        // The lock's writes are removed so only the load's writes are compared.
        w.removeAll(QStringLiteral("REFRESHING UPDATE"));
        EXPECT_EQ(w, c.written);
    }
    // The final table contents confirm that the last two cases were loaded, not just logged.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPCODE FROM CONCUR ORDER BY RECNUM")), QStringList({"88887", "88889"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT CODE FROM JOB WHERE JOB = '00001234'")), QStringList{"01004"});
}

TEST_F(PeriodicLoads, WhatARolledBackTickReadIsLoadedByTheNextOne)
{
    ASSERT_TRUE(tick().committed);
    const QByteArray detail = lastRecordHeader(2, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001");
    writeJobLog("POSTERS");
    writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(9, 35)); // names records it does not hold
    // A detail file naming records it lacks fails the tick, so the job log change read in the same
    // tick is rolled back with it.
    const RefreshRun failed = tick();
    EXPECT_FALSE(failed.committed);
    EXPECT_TRUE(failed.errors.contains(QStringLiteral("00001234.dat"))) << failed.errors.toStdString();
    // It is still FLYERS: the POSTERS record read by the failed tick did not reach the table.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"DESC\" FROM JOBLOG WHERE JOB = '00001236'")), QStringList{"FLYERS"});

    writeDos(QStringLiteral("00001234.dat"), detail);
    // With the detail file whole again, this tick has to load job.log's change even though the
    // failed tick already read that file, so what the rolled-back tick read must not count as
    // loaded.
    const RefreshRun run = tick();
    EXPECT_TRUE(run.committed) << run.errors.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT \"DESC\" FROM JOBLOG WHERE JOB = '00001236'")), QStringList{"POSTERS"});
}

TEST_F(PeriodicLoads, ATransactionOfNoJobNumberDoesNotStopTheTick)
{
    // A line booked to "SHOP" (no job number, so no detail file) and one to
    // job 1236 written without its leading zeros: the ticks load the rest.
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") +
                                                modaLine("08", "09:00", "09:30", "00:30", "SHOP", "01009") +
                                                modaLine("09", "10:00", "11:00", "01:00", "1236", "01002"));
    // The loads run with the memo and then without it, so both paths get past the SHOP line and
    // the unpadded number with no errors.
    for (LoadMemo *memo : {&m_memo, static_cast<LoadMemo *>(nullptr)}) {
        const RefreshRun run = tick(memo);
        EXPECT_TRUE(run.committed) << run.errors.toStdString();
        EXPECT_EQ(run.errors, QString());
    }
    // JOB rows come from the two detail files written in SetUp; the SHOP line adds none.
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, CODE FROM JOB ORDER BY JOB")), QStringList({"00001234|01001", "00001236|01002"}));
    // All three day-file lines reach MODA, including the SHOP line and the unpadded one.
    EXPECT_EQ(count(QStringLiteral("MODA")), 3);
    EXPECT_TRUE(tick().unchanged);
}

TEST_F(PeriodicLoads, ASaveWhileTheTickFindsItsWritesNeitherWaitsNorIsDoubled)
{
    ASSERT_TRUE(tick().committed);
    // A save books 12:00 to 13:00: it writes the day file, and, once the
    // tick has read the day's rows, commits its row to MODA, on a
    // connection that would give up after 200 ms of waiting.
    appendDos(QStringLiteral("moda0827.07"), modaLine("07", "12:00", "13:00", "01:00", "00001234", "01001"));
    // The test uses a loader of its own so it can hook onStepStart and run a save in the middle of
    // the tick.
    DosLoader c;
    c.DosDir = m_dosDir;
    c.ShowProgress = true;
    bool saved = false, tried = false;
    QString refused;
    // The hook runs at every step start; tried makes the save happen once, at the first step whose
    // message is the job-details one.
    c.onStepStart = [&](int, int, const QString &message) {
        if (tried || message != QLatin1String("Loading job details..."))
            return;
        tried = true;
        try {
            auto station = db::Database::open(state().dbPath);
            // With busy_timeout 200, this connection throws an Error after 200 ms if another
            // connection holds the write lock. A tick holding that lock while reading details
            // therefore shows up as a refusal, not a hang.
            station->exec(QStringLiteral("PRAGMA busy_timeout = 200"));
            db::Transaction save(*station);
            station->insert(QStringLiteral("MODA"), {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "OPCODE"},
                            {today(), "07", QTime(12, 0), QTime(13, 0), "12:00", "13:00", "01:00", "00001234", "01001"});
            save.commit();
            saved = true;
        } catch (const Error &e) {
            // The refusal text is kept to explain a failure of the saved check below.
            refused = e.description();
        }
    };
    // runRefreshLoads takes this loader, so the hook runs inside the tick, and it takes the
    // fixture's memo, as the first tick did.
    const RefreshRun run = runRefreshLoads(c, {state().dbPath, m_dosDir, today(), false, true}, &m_memo);
    EXPECT_TRUE(run.committed) << run.errors.toStdString();
    EXPECT_TRUE(saved) << "the save waited for the tick: " << refused.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, SLOGINTIME FROM MODA WHERE SLOGINTIME = '12:00'")), QStringList{"07|12:00"});
    // There are three MODA rows: the two from SetUp's day file and one for 12:00. The day file's
    // appended line and the saved row became a single row.
    EXPECT_EQ(count(QStringLiteral("MODA")), 3);
    // The memo must have recorded the appended day file, since nothing is left to load.
    EXPECT_TRUE(tick().unchanged);
}

TEST_F(PeriodicLoads, AJobStandingTwiceInTheJobLogTakesItsLastRecord)
{
    // Header 5 means the header plus four records, with job 1237 at records 3 and 5.
    writeDos(QStringLiteral("job.log"), lastRecordHeader(5, 255) + jobLogRecord(job("00001234", "CARDS")) +
                                            jobLogRecord(job("00001237", "LABELS")) + jobLogRecord(job("00001235", "LETTERHEAD")) +
                                            jobLogRecord(job("00001237", "STICKERS")));
    for (LoadMemo *memo : {&m_memo, static_cast<LoadMemo *>(nullptr)}) {
        const RefreshRun run = tick(memo);
        EXPECT_TRUE(run.committed) << run.errors.toStdString();
        // The later STICKERS record wins both with and without the memo, and job 1237 gets a
        // single row.
        EXPECT_EQ(rows(QStringLiteral("SELECT JOB, \"DESC\", DESCRIPTION FROM JOBLOG ORDER BY JOB")),
                  QStringList({"00001234|CARDS|CARDS TWO SIDED", "00001235|LETTERHEAD|LETTERHEAD TWO SIDED",
                               "00001237|STICKERS|STICKERS TWO SIDED"}));
    }
}

TEST_F(PeriodicLoads, AJobFirstBookedTodayInTheDayFileHasItsLinesLoadedByTheSameTick)
{
    ASSERT_TRUE(tick().committed);
    // After the first tick, job 1235 has no MODA line.
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM MODA WHERE JOB = '00001235'")), QStringList());
    // The day file gains a first line for 1235 and its detail file appears at the same time; one
    // tick has to load both.
    appendDos(QStringLiteral("moda0827.07"), modaLine("08", "13:00", "14:00", "01:00", "00001235", "01003"));
    writeDos(QStringLiteral("00001235.dat"), lastRecordHeader(2, 35) + detailRecord("08", "08/27/07", "13:00", "14:00", "01:00", "01003"));
    const RefreshRun run = tick();
    EXPECT_TRUE(run.committed) << run.errors.toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, EMPLID, CODE FROM JOB WHERE JOB = '00001235'")), QStringList{"00001235|08|01003"});
}

TEST_F(PeriodicLoads, AMemoOfAnotherDatabaseOrFolderIsNotTrusted)
{
    ASSERT_TRUE(tick().committed);
    // The memo is pointed at another folder on the same database, so what it records no longer
    // matches this tick's folder.
    m_memo.useFor(state().dbPath, m_dosDir + QStringLiteral("elsewhere/"));
    db().exec(QStringLiteral("UPDATE JOBLOG SET ACCTNAME = 'BY HAND' WHERE JOB = '00001235'"));
    const RefreshRun run = tick();
    EXPECT_FALSE(run.unchanged);
    // The tick compared every record again and put the hand edit back to the job log's value.
    EXPECT_EQ(rows(QStringLiteral("SELECT ACCTNAME FROM JOBLOG WHERE JOB = '00001235'")), QStringList{"ACME PRINTING"});
}

// ---- The refresh lock between stations ---------------------------------------

using RefreshLockTest = RefreshTest;

TEST_F(RefreshLockTest, TwoProcessesRacingForTheLockNeverHoldItAtOnce)
{
    const QString log = path(QStringLiteral("lock.log"));
    QList<QProcess *> helpers;
    // Four helper processes race for the lock; each one that gets it prints "taken" and logs a
    // start and end pair to log.
    for (int i = 0; i < 4; ++i) {
        auto *p = new QProcess;
        p->start(QStringLiteral(DK_REFRESH_STATION), {state().dbPath, QStringLiteral("300"), log});
        helpers << p;
    }
    int taken = 0;
    for (QProcess *p : helpers) {
        ASSERT_TRUE(p->waitForFinished(20000));
        taken += p->readAllStandardOutput().contains("taken") ? 1 : 0;
        delete p;
    }
    // At least one helper must get the lock; the others may give up while it is held.
    EXPECT_GE(taken, 1);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QPair<qint64, qint64>> spans;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (!line.isEmpty())
            spans << qMakePair(line.split(' ')[0].toLongLong(), line.split(' ')[1].toLongLong());
    // There is one span per helper that reported "taken", so every holding was both logged and
    // reported.
    EXPECT_EQ(spans.size(), taken);
    for (int a = 0; a < spans.size(); ++a)
        for (int b = a + 1; b < spans.size(); ++b)
            EXPECT_TRUE(spans[a].second <= spans[b].first || spans[b].second <= spans[a].first) << "two holders at once";
    // No lock row remains after the helpers are done.
    EXPECT_FALSE(lockRow());
}

TEST_F(RefreshLockTest, AHeldLockKeepsOthersOutAndOnlyItsHolderReleasesIt)
{
    QProcess holder;
    holder.start(QStringLiteral(DK_REFRESH_STATION), {state().dbPath, QStringLiteral("1500"), path(QStringLiteral("l.log"))});
    // The test waits for the helper's first output, so the lock is held before the tick runs.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readAllStandardOutput().contains("taken"));
    writeToday();
    const RefreshRun run = runPeriodicLoads(state().dbPath, m_dosDir, today(), true);
    EXPECT_TRUE(run.lockedElsewhere);
    EXPECT_FALSE(run.committed);
    EXPECT_TRUE(lockRow()) << "a station that did not get the lock must not clear it";
    // Nothing was loaded: the tick backed off without touching JOBLOG.
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    ASSERT_TRUE(holder.waitForFinished(10000));
    // Once the holder ends, its release clears the row.
    EXPECT_FALSE(lockRow());
}

TEST_F(RefreshLockTest, AStationFindingAnotherLoadingPassesAtOnceAndDoesNotLoadAgainAfter)
{
    // The other station holds the lock and, as its loads do, the database's
    // write transaction, for longer than this one would wait on it.
    QProcess loading;
    loading.start(QStringLiteral(DK_REFRESH_STATION), {state().dbPath, QStringLiteral("4000"), path(QStringLiteral("l.log")), QStringLiteral("loading")});
    ASSERT_TRUE(loading.waitForStarted(10000));
    QByteArray said;
    // Output can arrive in pieces, so reading goes on until the word appears or a wait times out.
    while (!said.contains("loading") && loading.waitForReadyRead(10000))
        said += loading.readAllStandardOutput();
    ASSERT_TRUE(said.contains("loading")) << said.toStdString();
    writeToday();
    LoadMemo memo;
    const RefreshRun run = runPeriodicLoads(state().dbPath, m_dosDir, today(), true, &memo);
    EXPECT_TRUE(run.lockedElsewhere);
    EXPECT_FALSE(run.committed);
    // The other station is still running when the tick returns, so the tick passed at once instead
    // of waiting out its transaction.
    EXPECT_EQ(loading.state(), QProcess::Running) << "the tick waited for the other station's loads";
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);
    ASSERT_TRUE(loading.waitForFinished(15000));
    EXPECT_FALSE(lockRow());
    // The next tick finds the lock free and loads.
    EXPECT_TRUE(runPeriodicLoads(state().dbPath, m_dosDir, today(), true, &memo).committed);
    // The same memo is used, and the load now happens, so the passed tick left nothing in the memo
    // that would skip it.
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
}

TEST_F(RefreshLockTest, ALockLeftByAStationThatStoppedIsTakenOver)
{
    QProcess crashed;
    // In crash mode the helper ends with the lock row still set, as checked just after.
    crashed.start(QStringLiteral(DK_REFRESH_STATION), {state().dbPath, QStringLiteral("0"), path(QStringLiteral("l.log")), QStringLiteral("crash")});
    ASSERT_TRUE(crashed.waitForFinished(10000));
    ASSERT_TRUE(lockRow());
    writeToday();
    const RefreshRun run = runPeriodicLoads(state().dbPath, m_dosDir, today(), true);
    // The row left behind does not count as held elsewhere: this tick takes it over, commits and
    // clears it.
    EXPECT_FALSE(run.lockedElsewhere);
    EXPECT_TRUE(run.committed);
    EXPECT_FALSE(lockRow());
}

TEST_F(RefreshLockTest, PeriodicLoadsCommitTogetherOrNotAtAll)
{
    writeToday();
    RefreshRun run = runPeriodicLoads(state().dbPath, m_dosDir, today(), true);
    ASSERT_TRUE(run.committed) << run.errors.toStdString();
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 1);
    EXPECT_EQ(count(QStringLiteral("MODA")), 1);
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, CODE FROM JOB")), QStringList{"00001234|01001"});

    // A second job and a damaged detail file: nothing of this run stays.
    JobFields j1, j2;
    // j1 keeps the defaults (job 00001234); j2 differs only in its number.
    j2.job = "00001235";
    writeDos(QStringLiteral("job.log"), lastRecordHeader(3, 255) + jobLogRecord(j1) + jobLogRecord(j2));
    writeDos(QStringLiteral("moda0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") +
                                                modaLine("07", "10:00", "11:00", "01:00", "00001235", "01002"));
    // The header says 5 but no records follow, so reading this detail file fails.
    writeDos(QStringLiteral("00001235.dat"), lastRecordHeader(5, 35));
    // Takes a snapshot of every loaded table, to compare with after the failed run.
    const QStringList before = everything();
    run = runPeriodicLoads(state().dbPath, m_dosDir, today(), true);
    EXPECT_FALSE(run.committed);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("00001235.dat"))) << run.errors.toStdString();
    // Neither the job log's second job nor the new MODA line is kept.
    EXPECT_EQ(everything(), before);
    // The failed run still gives the lock up.
    EXPECT_FALSE(lockRow());

    // Without details (the labour-line editor in entry) the rest loads.
    run = runPeriodicLoads(state().dbPath, m_dosDir, today(), false);
    // With details off, the damaged file is not read, and the job log and day file changes load:
    // two jobs and two lines.
    EXPECT_TRUE(run.committed);
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 2);
    EXPECT_EQ(count(QStringLiteral("MODA")), 2);
}
