// A posting on a data folder whose disk fills after the posting has set its
// rows aside: neither the job's close nor the taking back of the rows can
// be written. The user is told the first failure and that the posting is
// completed at the next start; then, with room again, a booking is made on
// the job, and the next start publishes the rows the job holds when it is
// closed, booking and all, as a posting made after the booking publishes.
#include "CrashHarness.h"
#include "StoppedChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;

namespace {

const QString kJob = QStringLiteral("00001003");

QStringList postedRowsOf(const QString &folder, const QString &job)
{
    return postedRowsIn(folder, QStringLiteral("SELECT * FROM POSTED WHERE JOB = ? ORDER BY DEPT_STOCK"), {job});
}

bool pending(const QString &folder, const QString &job)
{
    // Nothing is pending before the posting has made its tables.
    return hasPostingTables(folder) && !postedRowsIn(folder, QStringLiteral("SELECT JOB FROM PENDING_JOBS WHERE JOB = ?"), {job}).isEmpty();
}

QString statusOf(const QString &folder, const QString &job)
{
    return rowsIn(folder + QStringLiteral("data/hvdata.mdb"), QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?"), {job}).value(0);
}

// Writes into the file until the disk takes no more.
void fill(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    while (f.write(block) == block.size() && f.flush()) {
    }
    f.close();
}

class PostingOnAFullDisk : public ::testing::TestWithParam<Mode> {
protected:
    void SetUp() override
    {
        // A small file system of its own under the shop's data folder, in a
        // mount namespace of this process (and of the children it starts).
        if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            GTEST_SKIP() << "a data folder on a disk that fills needs root and a mount namespace of its own";
        m_folder = freshShop(m_dir.path(), QStringLiteral("shop"), GetParam());
        const QString data = m_folder + QStringLiteral("data"), kept = m_folder + QStringLiteral("kept");
        ASSERT_TRUE(QDir().rename(data, kept));
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_EQ(::mount("tmpfs", QFile::encodeName(data).constData(), "tmpfs", 0, "size=64m"), 0);
        m_mounted = data;
        for (const QString &name : QDir(kept).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(kept + QLatin1Char('/') + name, data + QLatin1Char('/') + name)) << name.toStdString();
    }
    void TearDown() override
    {
        if (!m_mounted.isEmpty())
            ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    }
    QString filler() const { return m_folder + QStringLiteral("data/filler"); }

    QTemporaryDir m_dir;
    QString m_folder;
    QString m_mounted;
};

TEST_P(PostingOnAFullDisk, IsToldAsPendingAndCompletedWithTheBookingsMadeSince)
{
    // What the posting publishes when it is made after the booking, in a shop of its own.
    const QString reference = freshShop(m_dir.path(), QStringLiteral("reference"), GetParam());
    ASSERT_TRUE(runChild(QStringLiteral("book"), reference, {kJob}).finished());
    ASSERT_TRUE(runChild(QStringLiteral("post"), reference, {QStringLiteral("only"), kJob}).finished());
    const QStringList booked = postedRowsOf(reference, kJob);
    ASSERT_FALSE(booked.isEmpty());

    // The posting stops at each place its writes reach a file, until its
    // rows are set aside; there the disk fills.
    QList<int> places;
    for (int p = 1; p <= 80; ++p)
        places << p;
    StoppedChild station(QStringLiteral("post"), m_folder, {QStringLiteral("only"), kJob, QStringLiteral("book")}, places);
    while (station.stopped() && !pending(m_folder, kJob))
        station.goOn();
    ASSERT_TRUE(station.stopped()) << "the posting never set its rows aside: " << station.output().toStdString();
    fill(filler());
    // On to the end of the posting, where the station waits as the user
    // reads what it was told.
    const QString toldFile = m_folder + QStringLiteral("told.txt");
    while (!QFile::exists(toldFile) && station.goOn()) {
    }
    ASSERT_TRUE(station.stopped()) << station.output().toStdString();
    QFile toldText(toldFile);
    ASSERT_TRUE(toldText.open(QIODevice::ReadOnly));
    const QString told = QString::fromUtf8(toldText.readAll());

    // Told the disk's failure, and that the posting is still to be made.
    EXPECT_TRUE(told.startsWith(QStringLiteral("Error 3026: Not enough space on disk"))) << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("The posting of job %1 could not be taken back: it is completed at the next posting or "
                                             "start of the program, with the rows the job holds then.")
                                  .arg(kJob)))
        << told.toStdString();
    EXPECT_EQ(statusOf(m_folder, kJob), QStringLiteral("0"));
    EXPECT_TRUE(postedRowsOf(m_folder, kJob).isEmpty());
    ASSERT_TRUE(pending(m_folder, kJob));

    // Room again; the same station books press time on the job and ends.
    ASSERT_TRUE(QFile::remove(filler()));
    while (station.goOn()) {
    }
    const ChildEnd end = station.resume();
    EXPECT_EQ(end.exitCode, 1) << "the posting failed, the booking went through: " << end.output.toStdString();
    EXPECT_FALSE(end.output.contains("was not booked")) << end.output.toStdString();

    // The next start completes the posting with the booking in it.
    ASSERT_TRUE(runChild(QStringLiteral("start"), m_folder).finished());
    EXPECT_EQ(statusOf(m_folder, kJob), QStringLiteral("1"));
    EXPECT_FALSE(pending(m_folder, kJob));
    EXPECT_EQ(postedRowsOf(m_folder, kJob).join(QLatin1Char('\n')).toStdString(), booked.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Modes, PostingOnAFullDisk, ::testing::Values(Mode::StandAlone, Mode::Compatible),
                         [](const ::testing::TestParamInfo<Mode> &m) {
                             return std::string(m.param == Mode::Compatible ? "Compatible" : "StandAlone");
                         });

} // namespace
