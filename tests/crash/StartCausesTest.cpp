// A station's start where the system refuses what a station needs: the data
// folder's file system takes no locks (as a network share without a lock
// manager), the process may open too few files, the data folder's disk is
// full, the process may write no file beyond a few kilobytes, the process
// has no room left for the engine's map of the index of its log. Each is told
// as itself, in words that name the cause and the folder, and never as
// damage: no repair is tried, and the shop's file is left byte for byte as
// it was. The child program meets the cause as the program would: a library
// that refuses every lock on the folder's files (NoLocks.cpp), a limit of
// open files or of file size set before the program starts, a small file
// system of its own, filled (to its last byte, or to all but the room for
// the engine's index of its log), a library that refuses every map of the
// engine's index of its log for want of memory. Memory run out at start is
// told, and the start ends with a status that says it failed, the database
// as it was.
#include "CrashHarness.h"
#include "PlantedFiles.h"

#include "dos/files/DayFiles.h"
#include "platform/db/Database.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;
using dk::test::bytesOf;

namespace {

// The data folder on a small file system of its own, all but `room` bytes
// of it taken: in the test's own mount namespace, so that nothing outside
// sees it. The folder's files are kept beside it, and copied onto it each
// time. "" when it is mounted; else why not.
QString fillDataFolder(const QString &data, qint64 room)
{
    const QString kept = QDir::cleanPath(data) + QStringLiteral(".kept");
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return QStringLiteral("no file system of its own can be made here");
    if (!QFileInfo::exists(kept) && (!QDir().rename(data, kept) || !QDir().mkdir(data)))
        return QStringLiteral("the data folder could not be set aside");
    if (::mount("tmpfs", QFile::encodeName(data).constData(), "tmpfs", 0, "size=2m") != 0)
        return QStringLiteral("no small file system could be mounted on %1").arg(data);
    for (const QString &name : QDir(kept).entryList(QDir::Files))
        if (!QFile::copy(kept + QLatin1Char('/') + name, data + name))
            return QStringLiteral("%1 does not fit on the small file system").arg(name);
    QFile filler(data + QStringLiteral("filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("the small file system takes no file");
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size())
        ;
    return filler.resize(std::max<qint64>(0, filler.size() - room)) ? QString() : QStringLiteral("the filler could not be cut");
}

// The child's environment for a file system that refuses every lock on the
// files under a folder, or on one file.
QProcessEnvironment noLocksIn(const QString &place)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_NO_LOCKS));
    env.insert(QStringLiteral("DRAVICK_NO_LOCKS_IN"), place);
    return env;
}

// The child's environment for a process that has no room left for a map of
// a file whose name ends so (tests/support/NoMaps.cpp).
QProcessEnvironment noMapsOf(const QString &ending)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(DK_NO_MAPS));
    env.insert(QStringLiteral("DRAVICK_NO_MAPS_OF"), ending);
    return env;
}

class StartCausesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = freshShop(m_dir.path(), QStringLiteral("shop"), Mode::Compatible);
        // The file alone, its log folded in: a start that changes nothing
        // leaves its bytes as they are.
        db::Database::open(file(), db::Database::Mode::Private)->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        for (const char *beside : {"-wal", "-shm"})
            QFile::remove(file() + QLatin1String(beside));
    }
    QString data() const { return m_folder + QStringLiteral("data/"); }
    QString file() const { return data() + QStringLiteral("hvdata.mdb"); }

    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace

TEST_F(StartCausesTest, AStartThatTheSystemRefusesTellsTheCauseAndChangesNothing)
{
    const QString data = QDir(this->data()).canonicalPath();
    const QString shop = QDir(m_folder).canonicalPath();
    const auto sixteenFiles = [] {
        const struct rlimit sixteen{16, 16};
        if (::setrlimit(RLIMIT_NOFILE, &sixteen) != 0)
            ::_exit(99);
    };
    // As "ulimit -f 4": no file may grow beyond 4 KB, the signal of a write
    // past it as the program's parent left it.
    const auto fourKilobytes = [](void (*signalWas)(int)) {
        return [signalWas] {
            const struct rlimit four{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &four) != 0)
                ::_exit(99);
            ::signal(SIGXFSZ, signalWas);
        };
    };
    const QString fileSizeWords = QStringLiteral("A file-size limit of this process stopped a write to %1/").arg(data);
    const struct {
        const char *what;
        ChildSetUp setUp;
        QString words;
        qint64 room = -1; // the bytes left on the data folder's own small disk; -1: none of its own
    } cases[] = {
        {"the data folder takes no locks", {noLocksIn(data), {}, {}},
         QStringLiteral("The folder %1 takes no locks: its file system refused the lock Dravick asked for on %1/hvdata.ldb (No locks "
                        "available), as a network share without a lock manager does.")
             .arg(data)},
        // The lock that keeps a second copy from starting is refused too:
        // no copy holds it, and the start goes on to the data folder.
        {"the shop's folder takes no locks, the single copy's lock with it", {noLocksIn(shop), {}, {}},
         QStringLiteral("The folder %1 takes no locks").arg(data)},
        {"the program may open 16 files", {{}, sixteenFiles, {}},
         QStringLiteral("Dravick may open too few files to work on the folder %1: this process may open at most 16 files at once")
             .arg(QDir::cleanPath(this->data()))},
        {"a file-size limit, its signal ignored", {{}, fourKilobytes(SIG_IGN), {}}, fileSizeWords},
        {"a file-size limit, its signal at its default", {{}, fourKilobytes(SIG_DFL), {}}, fileSizeWords},
        // The data folder's own small disk comes last: it takes the folder's files with it.
        // The engine's index of its log finds no room; then the log itself.
        {"the data folder's disk is full", {}, QStringLiteral("There is no room left on the disk of the folder %1").arg(data), 0},
        {"the data folder's disk has room for the log's index alone", {},
         QStringLiteral("There is no room left on the disk of the folder %1").arg(data), 32768},
    };
    const QByteArray bytes = bytesOf(file());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.room >= 0) {
            if (const QString why = fillDataFolder(this->data(), c.room); !why.isEmpty()) {
                std::cout << "The full disk is not tried: " << why.toStdString() << "\n";
                continue;
            }
        }
        const ChildEnd end = runWithin(QStringLiteral("start"), m_folder, {}, 120000, c.setUp);
        const QString told = QString::fromLocal8Bit(end.output);
        EXPECT_FALSE(end.killed) << "the start hung";
        EXPECT_NE(end.exitCode, -1) << "the start was ended by a signal: " << told.toStdString();
        EXPECT_TRUE(told.contains(c.words)) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("The database file is left as it is, and no repair was tried.\n\nApplication terminated.")))
            << told.toStdString();
        for (const char *never : {"damaged", "repair file", "While updating"})
            EXPECT_FALSE(told.contains(QLatin1String(never))) << told.toStdString();
        EXPECT_TRUE(bytesOf(file()) == bytes) << "the file was changed";
        EXPECT_EQ(QDir(this->data()).entryList({QStringLiteral("hvdata.mdb.*")}, QDir::AllEntries | QDir::Hidden), QStringList())
            << "a repair left its files";
        if (c.room >= 0)
            ::umount(QFile::encodeName(this->data()).constData());
    }
}

// No room left in the process's address space for the engine's map of the
// index of its log: memory run out, told as itself, not as a disk error nor
// as damage; no repair is tried and the file is as it was.
TEST_F(StartCausesTest, AStartWithNoRoomToMapTheLogsIndexIsToldAsMemory)
{
    const QByteArray bytes = bytesOf(file());
    const ChildEnd end = runWithin(QStringLiteral("start"), m_folder, {}, 120000, {noMapsOf(QStringLiteral("-shm")), {}, {}});
    const QString told = QString::fromLocal8Bit(end.output);
    EXPECT_FALSE(end.killed) << "the start hung";
    EXPECT_NE(end.exitCode, -1) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("Dravick ran out of memory while"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QLatin1String("The database file is left as it is, and no repair was tried.\n\nApplication terminated.")))
        << told.toStdString();
    for (const char *never : {"damaged", "repair file", "Disk or network error"})
        EXPECT_FALSE(told.contains(QLatin1String(never))) << told.toStdString();
    EXPECT_TRUE(bytesOf(file()) == bytes) << "the file was changed";
    EXPECT_EQ(QDir(data()).entryList({QStringLiteral("hvdata.mdb.*")}, QDir::AllEntries | QDir::Hidden), QStringList())
        << "a repair left its files";
}

// The repair a user asks for on a data folder that takes no locks: it is
// refused in words that name the cause, not as a folder that takes no file
// of the repair's, and the file is as it was.
TEST_F(StartCausesTest, ARepairOnAFolderThatTakesNoLocksTellsTheCause)
{
    const QString data = QDir(this->data()).canonicalPath();
    const QByteArray bytes = bytesOf(file());
    const ChildEnd end = runWithin(QStringLiteral("repair"), m_folder, {file()}, 120000, {noLocksIn(data), {}, {}});
    const QString told = QString::fromLocal8Bit(end.output);
    EXPECT_TRUE(told.contains(QStringLiteral("Error while attempting to repair file %1").arg(file()))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The folder %1 takes no locks: its file system refused the lock Dravick asked for on "
                                             "%1/hvdata.ldb (No locks available)")
                                  .arg(data)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("could not be made"))) << told.toStdString();
    EXPECT_TRUE(bytesOf(file()) == bytes) << "the file was changed";
    EXPECT_EQ(QDir(this->data()).entryList({QStringLiteral("hvdata.mdb.*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// The lock of the refresh from the DOS files, beside the database, refused
// by the file system: no other station holds it, and the start-up refresh
// says what stopped it rather than that another station is refreshing.
TEST_F(StartCausesTest, ARefreshWhoseLockIsRefusedTellsTheCauseNotAnotherStation)
{
    const QString lock = QDir(this->data()).canonicalPath() + QStringLiteral("/hvdata.rfl");
    const ChildEnd end = runWithin(QStringLiteral("start"), m_folder, {}, 120000, {noLocksIn(lock), {}, {}});
    const QString told = QString::fromLocal8Bit(end.output);
    EXPECT_FALSE(end.killed) << "the start hung";
    EXPECT_TRUE(told.contains(QStringLiteral("Error While loading data: 3050-The folder %1 takes no locks: its file system refused "
                                             "the lock Dravick asked for on %2 (No locks available)")
                                  .arg(QFileInfo(lock).absolutePath(), lock)))
        << told.toStdString();
}

// Memory run out while the start-up refresh loads a day file far larger than
// the memory the process may use: told as itself, with what was being done,
// the program ends with a status other than 0, and the database is as it was
// (the loads' transaction rolled back). The program runs as it runs for a
// user (the program child: its start, then its end), its questions answered
// with their defaults.
TEST_F(StartCausesTest, MemoryRunOutAtStartIsToldAndTheProgramEndsWithAFailure)
{
    const QString dos = m_folder + QStringLiteral("dos/");
    const QStringList days = QDir(dos).entryList({QStringLiteral("moda*")}, QDir::Files);
    ASSERT_FALSE(days.isEmpty());
    const QByteArray line = bytesOf(dos + days.first()).left(48);
    ASSERT_TRUE(line.endsWith("\r\n")) << line.constData();
    // Today's day file, the start-up refresh's own: its line 1,300,000 times
    // over, a file within the largest the DOS version keeps, whose load
    // needs far more memory than the start before it.
    const QString today = dos + dos::modaFileName(QDate::currentDate());
    {
        QFile f(today);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray block = line.repeated(10000);
        for (int i = 0; i < 130; ++i)
            ASSERT_EQ(f.write(block), block.size());
    }
    const auto rows = [this] {
        auto db = db::Database::open(file(), db::Database::Mode::Private);
        return QStringList{db->scalar(QStringLiteral("PRAGMA integrity_check")).toString(),
                           db->scalar(QStringLiteral("SELECT COUNT(*) FROM MODA")).toString(),
                           db->scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM MODA")).toString()};
    };
    const QStringList was = rows();
    ASSERT_EQ(was.first(), QStringLiteral("ok"));
    // Room to start, none to load the day file.
    ChildSetUp setUp;
    setUp.inChild = [] {
        const struct rlimit limit{rlim_t(700000) * 1024, rlim_t(700000) * 1024};
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(99);
    };
    setUp.program = QStringLiteral(DK_PROGRAM_CHILD);
    setUp.extra.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder + QStringLiteral("run"));
    QDir().mkpath(m_folder + QStringLiteral("run"));
    QFile::setPermissions(m_folder + QStringLiteral("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const ChildEnd end = runWithin(QStringLiteral("JOBCOST"), m_folder, {}, 300000, setUp);
    const QString told = QString::fromLocal8Bit(end.output);
    EXPECT_FALSE(end.killed) << "the start hung";
    EXPECT_EQ(end.exitCode, 1) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Dravick ran out of memory while loading today's DOS day file %1").arg(today)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QLatin1String("typed:"))) << "the program went on: " << told.toStdString();
    EXPECT_EQ(rows(), was);
}
