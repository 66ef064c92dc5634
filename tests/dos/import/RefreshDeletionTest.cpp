// What a refresh deletes: a job's line goes only when the DOS detail file
// held it and dropped it. Lines booked while the DOS files did not hold them
// (stand-alone, or before the job had a detail file) stay, whichever station
// refreshes and whatever it remembers of the files.
#include "ShopTest.h"

#include "database/ProgramState.h"
#include "dos/files/DosFiles.h"
#include "dos/files/JobDetailFile.h"
#include "dos/load/LoadMemo.h"
#include "dos/load/PeriodicLoads.h"
#include "shop/labour/LabourLineStore.h"
#include "shop/labour/TimeEntryStore.h"
#include "shop/DosWriteContext.h"

#include <QDir>
#include <QFile>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {

class RefreshDeletion : public ShopTest {
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        compatibleMode();
    }
    QDate today() const { return m_clock.today(); }

    // One time-card booking through the real store, in the mode the program runs in.
    void book(const QString &job, const char *start, const char *end, const QString &opCode = QStringLiteral("02002"))
    {
        auto db = open();
        labour::TimeEntry e{QStringLiteral("02"), today(), test::jobNo(job), opCode, QString::fromLatin1(start), QString::fromLatin1(end)};
        const Outcome o = labour::TimeEntryStore(*db, shop::dosContext()).save(e, m_clock.now());
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }
    // A refresh by a station that remembers nothing of the files (memo
    // null), or by one that keeps what it read in memo.
    void refresh(LoadMemo *memo = nullptr)
    {
        const RefreshRun run = runPeriodicLoads(dbPath(), dosDir(), today(), true, memo);
        ASSERT_TRUE(run.committed) << run.errors.toStdString();
        ASSERT_EQ(run.errors, QString());
    }
    int lines(const QString &job) { return scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ?"), {job}).toInt(); }
    QList<int> lines(const QStringList &jobs)
    {
        QList<int> n;
        for (const QString &j : jobs)
            n << lines(j);
        return n;
    }
    // The detail file's lines, as the DOS version counts them.
    int fileLines(const QString &job)
    {
        QFile f(dosDir() + job + QStringLiteral(".dat"));
        return f.open(QIODevice::ReadOnly) ? int(f.size() / dos::kJobDetailLength) - 1 : -1;
    }
    // The DOS version deletes a line from the job's detail file.
    void dosDeletes(const QString &job, const dos::JobLineValues &line)
    {
        const Outcome o = dos::deleteDOSJobLine(shop::dosContext(), dos::JobLine{job, {}, line});
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
    }
    dos::JobLineValues bookedLine(const char *start, const char *end, const char *elapsed, const QString &code = QStringLiteral("02002"))
    {
        return {QStringLiteral("02"), today(), QString::fromLatin1(start), QString::fromLatin1(end), QString::fromLatin1(elapsed), code};
    }
};

const QStringList kJobs{"00001003", "00001004", "00001005", "00001006"};

} // namespace

TEST_F(RefreshDeletion, BookingsOnJobsWithoutDetailFilesKeepEveryOtherLine)
{
    ASSERT_TRUE(QDir(dosDir()).entryList(QDir::Files).isEmpty());
    ASSERT_EQ(lines(kJobs), QList<int>({10, 6, 4, 2}));
    for (const QString &job : kJobs)
        book(job, "08:00", "09:00");
    for (const QString &job : kJobs)
        ASSERT_EQ(fileLines(job), 1) << job.toStdString();

    LoadMemo memo;
    refresh(&memo);
    EXPECT_EQ(lines(kJobs), QList<int>({11, 7, 5, 3}));
    // Another station, which has read nothing of the files, and the next
    // refresh of this one, after one more booking.
    refresh();
    book(QStringLiteral("00001003"), "10:00", "11:00");
    refresh(&memo);
    EXPECT_EQ(lines(kJobs), QList<int>({12, 7, 5, 3}));
}

TEST_F(RefreshDeletion, ALineTheDetailFileHeldAndDroppedIsDeletedAndNoOther)
{
    struct Case {
        const char *what;
        bool refreshBetween; // a refresh reads the file while it holds the line
        bool memoKept;       // the refreshes share what they read
    };
    const Case cases[] = {
        {"written by the time card, removed by the DOS version before any refresh", false, false},
        {"written by the time card, loaded, then removed by the DOS version", true, true},
        {"the same, each refresh by a station that read nothing before", true, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        const QString job = QStringLiteral("00001004");
        exec(QStringLiteral("DELETE FROM JOB WHERE JOB = ? AND LOGINTIME >= '1899-12-30 16:00:00'"), {job});
        QFile::remove(dosDir() + job + QStringLiteral(".dat"));
        const int sample = lines(job);
        LoadMemo memo;
        book(job, "16:00", "17:00");
        book(job, "17:00", "18:00");
        if (k.refreshBetween)
            refresh(k.memoKept ? &memo : nullptr);
        ASSERT_EQ(lines(job), sample + 2);
        dosDeletes(job, bookedLine("16:00", "17:00", "01:00"));
        ASSERT_EQ(fileLines(job), 1);

        refresh(k.memoKept ? &memo : nullptr);
        EXPECT_EQ(lines(job), sample + 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ? AND LOGINTIME = '1899-12-30 16:00:00'"), {job}).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ? AND LOGINTIME = '1899-12-30 17:00:00'"), {job}).toInt(), 1);
    }
}

TEST_F(RefreshDeletion, AFileBackToTheBytesTheLastRefreshReadStillLosesTheLineItDropped)
{
    // The DOS version's delete leaves the file ending with CR LF; the next
    // booking writes over it, and deleting that booking again gives back
    // the very bytes the refresh read before it.
    const QString job = QStringLiteral("00001004");
    const int sample = lines(job);
    book(job, "16:00", "17:00");
    book(job, "17:00", "18:00");
    dosDeletes(job, bookedLine("16:00", "17:00", "01:00"));
    LoadMemo memo;
    refresh(&memo);
    ASSERT_EQ(lines(job), sample + 1);
    QFile file(dosDir() + job + QStringLiteral(".dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray read = file.readAll();
    file.close();

    book(job, "18:00", "19:00");
    dosDeletes(job, bookedLine("18:00", "19:00", "01:00"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(file.readAll(), read);
    file.close();
    refresh(&memo);
    EXPECT_EQ(lines(job), sample + 1);
}

TEST_F(RefreshDeletion, TurningCompatibleModeOnLosesNothing)
{
    // Booked stand-alone: nothing reaches the DOS files.
    state().mode = 0;
    const QString job = QStringLiteral("00001006");
    book(job, "13:00", "14:00");
    ASSERT_EQ(fileLines(job), -1);
    ASSERT_EQ(lines(job), 3);

    // The DOS version books the job meanwhile, in its own detail file; then
    // the program is switched to compatible mode and refreshes.
    compatibleMode();
    const db::Row dosLine = *open()->first(QStringLiteral("SELECT * FROM JOB WHERE JOB = ? ORDER BY ID LIMIT 1"), {job});
    QByteArray record = dos::jobDetailRecordOf(dosLine, QStringLiteral("operation"), QStringLiteral("00001006.dat"));
    record.replace(12, 10, "15:0016:00");
    dos::appendJobDetail(dosDir(), QStringLiteral("00001006.dat"), {record});
    book(job, "16:00", "17:00"); // today, so that the refresh reads the file
    refresh();
    EXPECT_EQ(lines(job), 5) << "the two lines of the sample, the stand-alone one, the DOS version's and the new one";

    // The DOS version removes its own line: that one goes, and only that one.
    dosDeletes(job, {dosLine.text(QStringLiteral("EMPLID")), dosLine.date(QStringLiteral("DATE")), QStringLiteral("15:00"),
                     QStringLiteral("16:00"), dosLine.text(QStringLiteral("ELAPSED")), dosLine.text(QStringLiteral("CODE"))});
    refresh();
    EXPECT_EQ(lines(job), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM JOB WHERE JOB = ? AND LOGINTIME = '1899-12-30 15:00:00'"), {job}).toInt(), 0);
}

TEST_F(RefreshDeletion, TheLabourLineEditorsSaveCountsAsWrittenToTheFileOnlyInCompatibleMode)
{
    const QString job = QStringLiteral("00001005");
    const auto edit = [&](const char *which, const char *start, const char *end) {
        auto db = open();
        labour::LabourLineStore store(*db);
        const qint64 id = db->scalar(QStringLiteral("SELECT %1(ID) FROM JOB WHERE JOB = ?").arg(QLatin1String(which)), {job}).toLongLong();
        const labour::LabourLine before = *store.line(id);
        labour::LabourLine after = before;
        after.values.start = QString::fromLatin1(start);
        after.values.end = QString::fromLatin1(end);
        const Outcome o = store.save(test::jobNo(job), after, before, shop::dosContext());
        EXPECT_TRUE(o.ok()) << o.message().toStdString();
        return after.values;
    };
    // A line of the sample, which the DOS files never held, edited in
    // compatible mode: the editor writes it to the detail file.
    const labour::LineValues edited = edit("min", "07:00", "09:30");
    book(job, "14:00", "15:00"); // today, so that the refresh reads the file
    refresh();
    ASSERT_EQ(lines(job), 5);
    dosDeletes(job, {edited.emplId, edited.date, edited.start, edited.end, edited.elapsed, edited.code});
    refresh();
    EXPECT_EQ(lines(job), 4) << "the line the editor wrote and the DOS version removed";

    // Edited stand-alone, the time card's line is no longer what the file
    // holds: the refresh keeps the edit and loads the file's line again.
    state().mode = 0;
    edit("max", "14:30", "15:00");
    compatibleMode();
    refresh();
    EXPECT_EQ(lines(job), 5);
    EXPECT_EQ(rows(QStringLiteral("SELECT SUBSTR(LOGINTIME, 12, 5) FROM JOB WHERE JOB = ? "
                                  "AND LOGINTIME BETWEEN '1899-12-30 14:00:00' AND '1899-12-30 23:59:59' ORDER BY ID"),
                   {job}),
              QStringList({"14:30", "14:00"}));
}
