// Archiving again after a run cut short in compatible mode: each state the
// DOS steps of a job can be left in, with the job still live in the
// database, is made by hand; a refresh then loads nothing twice and loses
// nothing, and the next run finishes the job, once, with every line.
#include "JobsFixture.h"

#include "dos/files/DosFile.h"
#include "dos/files/DosFiles.h"
#include "dos/files/JobDetailFile.h"
#include "dos/files/JobRegister.h"
#include "dos/load/DosLoader.h"
#include "shop/jobs/JobArchive.h"
#include "shop/DosWriteContext.h"

#include <QDir>
#include <QMap>
#include <QFile>
#include <algorithm>
#include <functional>

using namespace dk;
using namespace dk::jobs;

namespace {

const QString kJob = QStringLiteral("00001003");
const QString kLines = QStringLiteral("SELECT JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM %1 "
                                      "WHERE JOB = ? ORDER BY 2, 3, 4, 5, 6, 7, 8");

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The records a file's header counts (records 2 to the number in record 1),
// and whether whole records lie past them.
struct Counted {
    QList<QByteArray> records;
    bool tail = false;
};
Counted counted(const QByteArray &all, int length)
{
    Counted c;
    const int last = all.left(length).trimmed().toInt();
    for (int r = 2; r <= last; ++r)
        c.records << all.mid((r - 1) * length, length);
    c.tail = all.size() / length > last;
    return c;
}

QStringList jobNumbers(const QList<QByteArray> &records)
{
    QStringList jobs;
    for (const QByteArray &r : records)
        jobs << QString::fromLatin1(r.left(8));
    return jobs;
}

class JobArchiveRecoveryTest : public test::JobsTest {
public:
    void SetUp() override
    {
        JobsTest::SetUp();
        compatibleMode();
        m_jobs = rows(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB"));
        writeDosJobLog(m_jobs);
        for (const QString &job : m_jobs)
            writeDetail(job, QStringLiteral("SELECT * FROM JOB WHERE JOB = ? ORDER BY ID"));
        ASSERT_GT(rows(kLines.arg(QStringLiteral("JOB")), {kJob}).size(), 3);
    }

    QString dosFile(const QString &name) const { return dosDir() + name; }
    dk::dos::Context context() const { return shop::dosContext(); }
    using JobsTest::exec;

    // The job's lines that the query gives, appended to a detail file as the
    // time card appends them.
    void writeDetail(const QString &job, const QString &sql, const QString &extension = QStringLiteral(".dat"))
    {
        const QString name = dos::jobDetailName(job, extension);
        auto db = open();
        QList<QByteArray> records;
        for (const db::Row &r : db->query(sql, {job}))
            records << dos::jobDetailRecordOf(r, QStringLiteral("code"), name);
        if (!records.isEmpty())
            dos::appendJobDetail(dosDir(), name, records);
    }

    db::Row jobRow(const QString &job)
    {
        auto db = open();
        return *db->first(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = ?"), {job});
    }

    // What a refresh reads for the jobs: the register and every detail file.
    void refresh()
    {
        dosimport::DosLoader loader;
        loader.DosDir = dosDir();
        auto db = open();
        ASSERT_TRUE(loader.importJobLog(dosFile(QStringLiteral("job.log")), *db, true, true).ok());
        ASSERT_TRUE(loader.importJobDetail(*db, true, dosimport::DosLoader::jobList(m_jobs), false).ok());
    }

    QStringList liveRows()
    {
        return rows(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB"))
               + rows(QStringLiteral("SELECT JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB "
                                     "ORDER BY 1, 2, 3, 4, 5, 6, 7, 8"));
    }

    // The detail records of the job's archived lines, sorted.
    QList<QByteArray> archivedRecords()
    {
        auto db = open();
        QList<QByteArray> records;
        for (const db::Row &r : db->query(QStringLiteral("SELECT * FROM JOBDETLARCH WHERE JOB = ?"), {kJob}))
            records << dos::jobDetailRecordOf(r, QStringLiteral("code"), kJob);
        std::sort(records.begin(), records.end());
        return records;
    }

    QStringList m_jobs;
};

// The steps a run makes for the job, and the states between them that a
// kill leaves.
struct HalfDone {
    const char *name;
    std::function<void(JobArchiveRecoveryTest &)> make;
    // What a station does after the refresh, before the next run.
    std::function<void(JobArchiveRecoveryTest &)> then = [](JobArchiveRecoveryTest &) {};
};

void toHistory(JobArchiveRecoveryTest &t)
{
    EXPECT_EQ(dos::writeDOSJobHis(t.context(), t.jobRow(kJob)).message(), QString());
}

void outOfRegister(JobArchiveRecoveryTest &t)
{
    EXPECT_EQ(dos::deleteDOSJobLog(t.context(), kJob).message(), QString());
}

void detailMoved(JobArchiveRecoveryTest &t)
{
    EXPECT_EQ(dos::archiveDOSJobDetail(t.context(), kJob).message(), QString());
}

void movedWholly(JobArchiveRecoveryTest &t)
{
    toHistory(t);
    outOfRegister(t);
    detailMoved(t);
}

// The number was archived before: its earlier job's line is in the archive,
// in its ".his" and in the history file.
void archivedBefore(JobArchiveRecoveryTest &t)
{
    t.exec(QStringLiteral("INSERT INTO JOBDETLARCH (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                          "VALUES (?, '2020-03-02 00:00:00', '05', '1899-12-30 10:00:00', '1899-12-30 11:30:00', '01:30', '02002', 0)"),
           {kJob});
    t.writeDetail(kJob, QStringLiteral("SELECT * FROM JOBDETLARCH WHERE JOB = ?"), QStringLiteral(".his"));
    toHistory(t);
}

class JobArchiveRecovery : public JobArchiveRecoveryTest, public testing::WithParamInterface<HalfDone> {};

} // namespace

TEST_P(JobArchiveRecovery, ARefreshLoadsNothingTwiceAndTheNextRunFinishesTheJob)
{
    GetParam().make(*this);
    const QStringList live = liveRows();
    refresh();
    EXPECT_EQ(liveRows(), live) << "the refresh changed the database";
    GetParam().then(*this);
    const QStringList lines = rows(kLines.arg(QStringLiteral("JOB")), {kJob});
    const QStringList earlier = rows(kLines.arg(QStringLiteral("JOBDETLARCH")), {kJob});

    JobArchive a(sharedDatabase());
    ASSERT_TRUE(a.prepare().ok());
    const auto r = a.archive({test::jobNo(kJob)}, context());
    ASSERT_TRUE(r.outcome.ok()) << r.outcome.message().toStdString();
    EXPECT_EQ(r.archived, QStringList{kJob});

    // The database: archived once, with every line.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM JOBARCH WHERE JOB = ?"), {kJob}), QStringList{QStringLiteral("1")});
    QStringList archived = earlier + lines;
    archived.sort();
    QStringList held = rows(kLines.arg(QStringLiteral("JOBDETLARCH")), {kJob});
    held.sort();
    EXPECT_EQ(held, archived);
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG WHERE JOB = ? UNION ALL SELECT JOB FROM JOB WHERE JOB = ?"), {kJob, kJob}),
              QStringList());

    // The DOS files: once in the history, out of the register (the other
    // jobs as they were), every archived line once in the ".his", no ".dat".
    const Counted history = counted(fileBytes(dosFile(QStringLiteral("Job.his"))), dos::kJobLogLength);
    EXPECT_EQ(jobNumbers(history.records).count(kJob), 1);
    EXPECT_FALSE(history.tail);
    const Counted reg = counted(fileBytes(dosFile(QStringLiteral("Job.log"))), dos::kJobLogLength);
    QStringList others = m_jobs;
    others.removeAll(kJob);
    EXPECT_EQ(jobNumbers(reg.records), others);
    EXPECT_FALSE(reg.tail);
    EXPECT_FALSE(QFile::exists(dosFile(kJob + QStringLiteral(".dat"))));
    const Counted detail = counted(fileBytes(dosFile(kJob + QStringLiteral(".his"))), dos::kJobDetailLength);
    QList<QByteArray> inFile = detail.records;
    std::sort(inFile.begin(), inFile.end());
    EXPECT_EQ(inFile, archivedRecords());
    EXPECT_FALSE(detail.tail);

    // Nothing comes back, and a run after it changes nothing.
    QMap<QString, QByteArray> files;
    for (const QString &n : QDir(dosDir()).entryList(QDir::Files))
        files[n] = fileBytes(dosFile(n));
    refresh();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE JOB = ?"), {kJob}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = ?"), {kJob}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(a.archive({test::jobNo(kJob)}, context()).skipped, QStringList{kJob});
    for (const QString &n : QDir(dosDir()).entryList(QDir::Files))
        EXPECT_EQ(fileBytes(dosFile(n)), files.value(n)) << n.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    States, JobArchiveRecovery,
    testing::Values(
        HalfDone{"NothingMovedYet", [](JobArchiveRecoveryTest &) {}},
        HalfDone{"InBothTheRegisterAndTheHistory", toHistory},
        HalfDone{"TheHistoryRecordPastItsHeadersCount",
                 [](JobArchiveRecoveryTest &t) {
                     // The append wrote the record, not yet the header.
                     putFile(t.dosFile(QStringLiteral("Job.his")),
                             QByteArray(" 2").leftJustified(dos::kJobLogLength, ' ')
                                 + dos::jobLogRecordOf(t.jobRow(QStringLiteral("00001001")), QStringLiteral("Job.his"))
                                 + dos::jobLogRecordOf(t.jobRow(kJob), QStringLiteral("Job.his")));
                 }},
        HalfDone{"OutOfTheRegisterTheDatStillThere", [](JobArchiveRecoveryTest &t) { toHistory(t); outOfRegister(t); }},
        HalfDone{"TheRegisterRewrittenNotYetCut",
                 [](JobArchiveRecoveryTest &t) {
                     // The records after the job moved up one place; the last stands twice.
                     toHistory(t);
                     const QString log = t.dosFile(QStringLiteral("Job.log"));
                     const QByteArray before = fileBytes(log);
                     outOfRegister(t);
                     putFile(log, fileBytes(log) + before.right(dos::kJobLogLength));
                 }},
        HalfDone{"MovedWhollyTheDatabaseLive", movedWholly},
        HalfDone{"MovedThenBookedToAgain", movedWholly,
                 [](JobArchiveRecoveryTest &t) {
                     // A time-card line: a new ".dat" holding it alone, beside the ".his".
                     t.exec(QStringLiteral("INSERT INTO JOB (JOB, \"DATE\", EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) "
                                           "VALUES (?, '2026-01-05 00:00:00', '01', '1899-12-30 08:00:00', '1899-12-30 09:00:00', "
                                           "'01:00', '01001', 0)"),
                            {kJob});
                     t.writeDetail(kJob, QStringLiteral("SELECT * FROM JOB WHERE JOB = ? AND \"DATE\" = '2026-01-05 00:00:00'"));
                 }},
        HalfDone{"ArchivedBeforeTheHisBesideTheDat", archivedBefore},
        HalfDone{"ArchivedBeforeAndMovedWholly", [](JobArchiveRecoveryTest &t) { archivedBefore(t); movedWholly(t); }}),
    [](const testing::TestParamInfo<HalfDone> &info) { return std::string(info.param.name); });
