// Another program replaces a DOS file by a rename (a copy of it, same
// bytes, put under its name: a new file) while a time booking holds it
// locked, before the booking writes to it. The booking's line lands in the
// file the name leads to and stands in every store after the next refresh
// of another station, or the booking is refused and every store is as it
// was: never a booking told as made whose line a refresh then drops.
#include "PlantedFiles.h"
#include "CrashHarness.h"
#include "SmallDisk.h"
#include "StoppedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace dk::test;
using namespace dk::test::crash;

namespace {

// Whether another open of the file holds a lock on any of it.
bool lockedByAnother(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool locked = ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// What the stores hold of the booking's kind: the job's lines, the
// transactions, the employees' minutes.
QStringList storesOf(const QString &folder)
{
    const QString db = folder + QStringLiteral("data/hvdata.mdb");
    QStringList rows;
    for (const char *sql : {"SELECT JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE FROM JOB WHERE JOB = '00001004' ORDER BY ID",
                            "SELECT DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, OPCODE FROM MODA ORDER BY ID",
                            "SELECT * FROM EMPL_SUMMARY ORDER BY EmplNo, DATE"})
        rows << rowsIn(db, QString::fromLatin1(sql)) << QStringLiteral("--");
    return rows;
}

QString detailFileIn(const QString &dos)
{
    return QDir(dos).entryList({QStringLiteral("00001004.dat")}, QDir::Files).value(0);
}

// How many of the booking's lines JOB and MODA hold, "JOB|MODA".
std::string bookingsIn(const QString &folder)
{
    const QString db = folder + QStringLiteral("data/hvdata.mdb");
    const QString booking = QStringLiteral("WHERE JOB = '00001004' AND EMPLID = '05' AND SUBSTR(LOGINTIME, 12, 5) = '13:00' AND "
                                           "SUBSTR(LOGOUTTIME, 12, 5) = '13:45' AND ELAPSED = '00:45'");
    return (rowsIn(db, QStringLiteral("SELECT count(*) FROM JOB ") + booking + QStringLiteral(" AND CODE = '01001'")).value(0) +
            QLatin1Char('|') + rowsIn(db, QStringLiteral("SELECT count(*) FROM MODA ") + booking + QStringLiteral(" AND OPCODE = '01001'")).value(0))
        .toStdString();
}

} // namespace

TEST(ReplacedDosFile, ADetailFileRenamedOverWhileTheBookingHoldsItLosesNoToldBooking)
{
    struct Moment {
        const char *name;
        bool bookedBefore; // the same booking made once before: two identical bookings stay two
        bool written;      // the booking's line (and the header that counts it) already in the file
    };
    const Moment moments[] = {
        {"before the booking writes to it", false, false},
        {"before the booking writes to it, the same booking in it already", true, false},
        {"after the booking wrote to it", false, true},
    };
    QTemporaryDir parent;
    int round = 0;
    for (const Moment &m : moments) {
        SCOPED_TRACE(m.name);
        const QString folder = freshShop(parent.path(), QStringLiteral("shop%1").arg(++round), Mode::Compatible);
        const QString dos = folder + QStringLiteral("dos/");
        if (m.bookedBefore)
            ASSERT_TRUE(runChild(QStringLiteral("booktime"), folder).finished());
        const QString detail = dos + detailFileIn(dos);
        ASSERT_TRUE(QFile::exists(detail));
        const QStringList filesBefore = filesIn(dos);
        const QStringList storesBefore = storesOf(folder);
        const QByteArray detailBefore = bytesOf(detail);

        // The booking stops at each place its writes reach a file until it
        // holds the job's detail file locked, its line not yet written
        // there, or written and counted.
        QList<int> places;
        for (int p = 1; p <= 80; ++p)
            places << p;
        StoppedChild station(QStringLiteral("booktime"), folder, {}, places);
        while (station.stopped() && !(lockedByAnother(detail) && (!m.written || bytesOf(detail).left(35) != detailBefore.left(35))))
            station.goOn();
        ASSERT_TRUE(station.stopped()) << "the booking never came to the moment: " << station.output().toStdString();
        const QByteArray held = bytesOf(detail);

        // cp -p f f.tmp; mv f.tmp f
        const QString copy = detail + QStringLiteral(".tmp");
        ASSERT_TRUE(QFile::copy(detail, copy));
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(detail).constData()), 0);
        ASSERT_EQ(bytesOf(detail), held) << "the same bytes under the name";

        while (station.goOn()) {
        }
        const ChildEnd end = station.resume();
        const QString told = QString::fromLocal8Bit(end.output);

        // The next refresh, on another station.
        ASSERT_TRUE(runChild(QStringLiteral("start"), folder).finished());
        if (end.exitCode == 0) {
            // Told as made: its line stands in JOB, as its transaction
            // stands in MODA.
            EXPECT_EQ(bookingsIn(folder), m.bookedBefore ? "2|2" : "1|1") << "after the refresh";
        } else {
            // Refused in words, every store as it was.
            EXPECT_EQ(end.exitCode, 1) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("the time was not booked: Error 75: Path/File access error: %1 was replaced by "
                                                     "another program while it was being written")
                                          .arg(QFileInfo(detail).fileName())))
                << told.toStdString();
            EXPECT_EQ(storesOf(folder).join('\n').toStdString(), storesBefore.join('\n').toStdString());
            EXPECT_EQ(filesIn(dos).join('\n').toStdString(), filesBefore.join('\n').toStdString());
        }
        EXPECT_TRUE(QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("dos-writes-*")}, QDir::Files).isEmpty());
    }
}

namespace {

// The status of the job's record in the DOS job register, "" when it holds none.
QString registerStatus(const QString &file, const QString &job)
{
    const QByteArray all = bytesOf(file);
    for (qsizetype at = 255; at + 255 <= all.size(); at += 255)
        if (all.mid(at, 8) == job.toLatin1())
            return QString::fromLatin1(all.mid(at + 210, 1));
    return {};
}

} // namespace

TEST(ReplacedDosFile, APostingWhoseMarkLandsInAFileRenamedAwayIsNotToldAsMade)
{
    // Another program copies the job register before the posting and puts
    // the copy under its name just after the posting marked the job closed
    // in it: the mark is in a file no name leads to.
    const QString job = QStringLiteral("00001003");
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    const QString jobLog = dos + QDir(dos).entryList({QStringLiteral("job.log")}, QDir::Files).value(0);
    const QString db = folder + QStringLiteral("data/hvdata.mdb");
    const QString statusSql = QStringLiteral("SELECT STATUS FROM JOBLOG WHERE JOB = ?");
    ASSERT_EQ(registerStatus(jobLog, job), QStringLiteral("0"));
    const QByteArray before = bytesOf(jobLog);
    const QString copy = jobLog + QStringLiteral(".tmp");
    ASSERT_TRUE(QFile::copy(jobLog, copy));

    QList<int> places;
    for (int p = 1; p <= 80; ++p)
        places << p;
    StoppedChild station(QStringLiteral("post"), folder, {QStringLiteral("only"), job}, places);
    while (station.stopped() && bytesOf(jobLog) == before)
        station.goOn();
    ASSERT_TRUE(station.stopped()) << "the posting never marked the job: " << station.output().toStdString();
    ASSERT_EQ(registerStatus(jobLog, job), QStringLiteral("1"));
    ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(jobLog).constData()), 0);
    while (station.goOn()) {
    }
    const ChildEnd end = station.resume();
    const QString told = QString::fromLocal8Bit(end.output);

    ASSERT_TRUE(runChild(QStringLiteral("start"), folder).finished());
    if (end.exitCode == 0) {
        // Told as made: the job is closed in both stores.
        EXPECT_EQ(registerStatus(jobLog, job), QStringLiteral("1"));
        EXPECT_EQ(rowsIn(db, statusSql, {job}).value(0), QStringLiteral("1"));
    } else {
        // Told as not made, in words: the job open in both stores, nothing posted.
        EXPECT_TRUE(told.contains(QStringLiteral("job %1: Error 75: Path/File access error: %2 was replaced by another program while "
                                                 "it was being written")
                                      .arg(job, QFileInfo(jobLog).fileName())))
            << told.toStdString();
        EXPECT_EQ(registerStatus(jobLog, job), QStringLiteral("0"));
        EXPECT_EQ(rowsIn(db, statusSql, {job}).value(0), QStringLiteral("0"));
        EXPECT_TRUE(postedRowsIn(folder, QStringLiteral("SELECT * FROM POSTED WHERE JOB = ?"), {job}).isEmpty());
        EXPECT_FALSE(hasPostingTables(folder) &&
                     !postedRowsIn(folder, QStringLiteral("SELECT JOB FROM PENDING_JOBS WHERE JOB = ?"), {job}).isEmpty());
    }
}
