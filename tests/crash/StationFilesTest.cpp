// A station's start and its lock on the shop's file, on real files and in
// real processes: the file has one name, nothing another user put beside it
// holds a start or is written through, what the file stores reaches no
// further than the data folder, and no station runs without the stations'
// lock, which every user of the file may take.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "StoppedChild.h"
#include "AccessLists.h"
#include "ProgramForUser.h"
#include "Waits.h"

#include "database/Repair.h"
#include "platform/db/Database.h"
#include "platform/files/PlainFile.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;
using dk::test::bytesOf;

namespace {

class StationFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = freshShop(m_dir.path(), QStringLiteral("shop"), Mode::StandAlone);
        fileAlone(m_folder);
    }
    // The shop's file alone, its log folded in, and no lock file yet.
    static void fileAlone(const QString &folder)
    {
        const QString file = folder + QStringLiteral("data/hvdata.mdb");
        db::Database::open(file, db::Database::Mode::Private)->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        for (const char *beside : {"-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(beside));
        QFile::remove(folder + QStringLiteral("data/hvdata.ldb"));
    }
    QString file() const { return m_folder + QStringLiteral("data/hvdata.mdb"); }
    QString lockFile() const { return m_folder + QStringLiteral("data/hvdata.ldb"); }
    ChildEnd start() const { return runWithin(QStringLiteral("start"), m_folder, {}, 120000); }

    QTemporaryDir m_dir;
    QString m_folder;
};

} // namespace

// A second name of the shop's file in another folder (a hard link, a user's
// shortcut) would give each name a log and a lock of its own: a station's
// start refuses it by either name, in words that name the cause and the
// remedy, and leaves the file as it was, no log beside either name; an open
// of the file by its other name is refused the same.
TEST_F(StationFilesTest, AStationRefusesAFileWithASecondName)
{
    const QString other = m_folder + QStringLiteral("other/hvdata.mdb");
    ASSERT_TRUE(QDir().mkpath(m_folder + QStringLiteral("other")));
    ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray bytes = bytesOf(file());
    for (const QString &name : {file(), other}) {
        SCOPED_TRACE(name.toStdString());
        {
            Settings s(m_folder + QStringLiteral("settings.ini"));
            s.put(QStringLiteral("NewDataDir"), QFileInfo(name).absolutePath() + QLatin1Char('/'));
            s.sync();
        }
        const ChildEnd end = start();
        EXPECT_FALSE(end.killed);
        EXPECT_TRUE(end.told().contains(QStringLiteral("The database file %1 has another name: it is one file under 2 names (hard links).").arg(name)))
            << end.told().toStdString();
        EXPECT_TRUE(end.told().contains(QLatin1String("Remove the file's other name; a symbolic link to the file serves in its place.")));
        try {
            db::Database::open(name);
            ADD_FAILURE() << "a station opened a file of two names";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.description().contains(QLatin1String("has another name"))) << e.description().toStdString();
        }
    }
    EXPECT_TRUE(bytesOf(file()) == bytes);
    for (const QString &name : {file(), other})
        EXPECT_FALSE(QFile::exists(name + QStringLiteral("-wal")) || QFile::exists(name + QStringLiteral("-journal")));
}

// Under each name the engine keeps beside the file, and under the stations'
// lock, another user put a FIFO, a link to a victim's file or a folder: the
// start neither waits on it nor writes through it, nor takes the file for
// damaged; it ends in words that name what stands there, and the victim's
// file keeps its bytes and rights.
TEST_F(StationFilesTest, NothingBesideTheFileHoldsAStartOrIsWrittenThrough)
{
    QTemporaryDir home;
    const test::VictimFile victim(home.filePath(QStringLiteral("private.txt")));
    const struct {
        const char *beside;
        const char *plant;
        const char *words;
    } cases[] = {
        {"-journal", "fifo", "is a FIFO"}, {"-wal", "fifo", "is a FIFO"},     {"-shm", "fifo", "is a FIFO"},
        {"-journal", "link", "is a symbolic link"}, {"-wal", "folder", "is a folder"},
        {".ldb", "link", "is a symbolic link"}, {".ldb", "fifo", "is a FIFO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.beside) + " " + c.plant);
        // The engine's names follow the file's whole name; the stations' lock, its stem.
        const QString name = *c.beside == '-' ? file() + QLatin1String(c.beside) : lockFile();
        if (QLatin1String(c.plant) == QLatin1String("fifo"))
            ASSERT_TRUE(test::plantFifo(name));
        else if (QLatin1String(c.plant) == QLatin1String("link"))
            ASSERT_TRUE(test::plantLink(name, victim.path()));
        else
            ASSERT_TRUE(QDir().mkdir(name));
        const ChildEnd end = start();
        EXPECT_FALSE(end.killed) << "the start hung";
        EXPECT_TRUE(end.told().contains(QStringLiteral("'%1' %2").arg(name, QLatin1String(c.words)))) << end.told().toStdString();
        EXPECT_TRUE(end.told().contains(QLatin1String("Application terminated."))) << end.told().toStdString();
        EXPECT_FALSE(end.told().contains(QLatin1String("damaged")) || end.told().contains(QLatin1String("repaired"))) << end.told().toStdString();
        EXPECT_TRUE(victim.untouched());
        EXPECT_NE(files::kindOf(name), files::NameKind::Regular);
        if (QLatin1String(c.plant) == QLatin1String("folder"))
            QDir().rmdir(name);
        else
            QFile::remove(name);
    }
}

// The shop's file holds a link to a victim's database (by its path) and a
// stored query that would hide the job register with the victim's rows: the
// station starts and runs on the shop's own tables, the victim's database
// is never opened, and the error log names what was refused.
TEST_F(StationFilesTest, AStationGoesOnWithoutTheLinksAndQueriesItRefuses)
{
    QTemporaryDir home;
    const QString victim = home.filePath(QStringLiteral("private.db"));
    {
        auto v = db::Database::create(victim);
        v->exec(QStringLiteral("CREATE TABLE SECRET (JOB TEXT)"));
        v->exec(QStringLiteral("INSERT INTO SECRET VALUES ('the victim''s')"));
    }
    const QByteArray secret = bytesOf(victim);
    {
        auto db = db::Database::open(file(), db::Database::Mode::Private);
        db->exec(QStringLiteral("CREATE TABLE _dk_links (NAME TEXT PRIMARY KEY COLLATE NOCASE, DBPATH TEXT, SOURCE TEXT)"));
        db->exec(QStringLiteral("INSERT INTO _dk_links VALUES ('Secret', ?, 'SECRET')"), {victim});
        db->exec(QStringLiteral("CREATE TABLE _dk_queries (NAME TEXT PRIMARY KEY COLLATE NOCASE, SQL TEXT)"));
        db->exec(QStringLiteral("INSERT INTO _dk_queries VALUES ('JOBLOG', 'SELECT * FROM Secret')"));
        db->exec(QStringLiteral("INSERT INTO _dk_queries VALUES ('Leak', 'SELECT hex(fts3_tokenizer(''simple'')) AS A')"));
    }
    const ChildEnd end = start();
    EXPECT_EQ(end.exitCode, 0) << end.told().toStdString();
    const QString log = QString::fromUtf8(bytesOf(m_folder + QStringLiteral("data/dkerror.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("The link 'Secret' stored in %1 is not made: '%2' is not the name of a database of the folder")
                                 .arg(file(), victim)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The stored query 'JOBLOG' of %1 is not made: the file holds a table of that name").arg(file())))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("The stored query 'Leak' of %1 is not made: the database engine refuses it in a view of the file "
                                            "(unsafe use of fts3_tokenizer()).")
                                 .arg(file())))
        << log.toStdString();
    EXPECT_TRUE(bytesOf(victim) == secret);
    EXPECT_FALSE(QFile::exists(victim + QStringLiteral("-wal")) || QFile::exists(victim + QStringLiteral("-journal")));
    auto db = db::Database::open(file());
    EXPECT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG WHERE JOB <> 'the victim''s'")).toInt(), 0);
}

// The moment a run lets go of the stations' lock it made, it removes the
// lock file first: a station that opened that file just before, and tries
// its lock while the run still holds it, is not let in unguarded because
// the file is gone. It takes the lock on the file the name names next, so
// an exclusive open (what the full import takes) and a compaction, which
// come while it is in, are refused as for a file in use.
TEST_F(StationFilesTest, AStationThatMeetsTheRunLettingGoOfTheLockTakesTheLockAgain)
{
    // The places of both, counted on a shop made as this one.
    const QString probe = freshShop(m_dir.path(), QStringLiteral("probe"), Mode::StandAlone);
    for (const QString &folder : {probe, m_folder}) {
        db::Database::open(folder + QStringLiteral("data/hvdata.mdb"), db::Database::Mode::Private)->exec(QStringLiteral("CREATE TABLE LINES (N INTEGER)"));
        fileAlone(folder);
    }
    const QStringList repairPlaces = pointsOf(QStringLiteral("repair"), probe, {});
    const int holding = int(repairPlaces.indexOf(QStringLiteral("repair work copy reserved"))) + 1;
    const int removed = int(repairPlaces.indexOf(QStringLiteral("lock file removed"))) + 1;
    const int opened = firstPlaceNamed(QStringLiteral("save"), probe, {QStringLiteral("3")}, QStringLiteral("lock file opened"));
    ASSERT_TRUE(holding > 0 && removed > holding && opened > 0) << repairPlaces.join(QLatin1Char(',')).toStdString();
    const QString hold = m_folder + QStringLiteral("hold");
    {
        QFile f(hold);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    StoppedChild repair(QStringLiteral("repair"), m_folder, {}, {holding, removed});
    ASSERT_TRUE(repair.stopped()) << repair.output().toStdString();
    ASSERT_TRUE(QFile::exists(lockFile()));
    StoppedChild station(QStringLiteral("save"), m_folder, {QStringLiteral("3"), QStringLiteral("hold")}, opened);
    ASSERT_TRUE(station.stopped()) << station.output().toStdString();
    ASSERT_TRUE(repair.goOn()) << repair.output().toStdString();
    ASSERT_FALSE(QFile::exists(lockFile())) << "the run has removed its lock file and holds its lock still";
    station.letGo();
    // The station is in once its lines are saved; it stays in.
    const auto lines = [&] {
        return db::Database::open(file(), db::Database::Mode::Private)->scalar(QStringLiteral("SELECT count(*) FROM LINES")).toInt();
    };
    test::waitUntil([&] { return lines() >= 3; });
    ASSERT_EQ(lines(), 3) << station.output().toStdString();

    const ChildEnd repaired = repair.resume();
    EXPECT_TRUE(repaired.told().contains(QLatin1String("successfully repaired"))) << repaired.told().toStdString();
    try {
        db::Database::open(file(), db::Database::Mode::Exclusive);
        ADD_FAILURE() << "an exclusive open came in while a station was in";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.number(), db::err::OpenedExclusively) << e.description().toStdString();
    }
    const RepairOutcome compacted = compactDatabaseFile(file());
    EXPECT_FALSE(compacted.ok);
    EXPECT_TRUE(compacted.inUse) << compacted.errorText.toStdString();
    QFile::remove(hold);
    const ChildEnd end = station.resume();
    EXPECT_EQ(end.exitCode, 0) << end.told().toStdString();
    EXPECT_EQ(lines(), 3);
}

// The shop's file belongs to its users (a user and the group, 0660, and
// one more user by its access list); a station run by root makes the
// stations' lock: the lock file takes the file's owner, group, rights and
// access list, so the owner's compaction takes it. A lock
// file of another owner that the owner may not write is refused in words
// that name it, whose it is and its rights, not as a folder that takes no
// file; nothing is changed. The owner runs the program from where it can
// reach it, wherever the build lies.
TEST_F(StationFilesTest, TheLockFileIsEveryUsersOfTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give files to other users";
    constexpr uid_t owner = 12345, other = 4321;
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    for (const QString &p : QStringList{m_folder, m_folder + QStringLiteral("data"), m_folder + QStringLiteral("settings.ini"), file()})
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), owner, owner), 0);
    const test::ProgramForUser child(QStringLiteral(DK_CRASH_CHILD), owner, gid_t(owner));
    if (!child.ready())
        GTEST_SKIP() << "the owner cannot run the program: " << child.why().toStdString();
    if (const QString why = test::whyUserCannotReach(owner, gid_t(owner), m_folder, W_OK | X_OK); !why.isEmpty())
        GTEST_SKIP() << "the owner cannot reach the shop: " << why.toStdString();
    ASSERT_EQ(::chmod(QFile::encodeName(file()).constData(), 0660), 0);
    const QByteArray acl = test::accessListFor(other);
    const bool lists = ::setxattr(QFile::encodeName(file()).constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) == 0;
    const auto asOwner = [] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid_t(owner)) != 0 || ::setuid(owner) != 0)
            ::_exit(99);
    };

    db::Database::open(file()); // root's station
    struct stat lock {};
    ASSERT_EQ(::stat(QFile::encodeName(lockFile()).constData(), &lock), 0);
    EXPECT_EQ(lock.st_uid, owner);
    EXPECT_EQ(lock.st_gid, gid_t(owner));
    EXPECT_EQ(lock.st_mode & 07777, 0660u);
    if (lists)
        EXPECT_EQ(test::attributesOf(lockFile()).value("system.posix_acl_access"), acl) << "the lock file lacks the file's access list";
    const ChildEnd compacted = runWithin(QStringLiteral("repair"), m_folder, {file()}, 300000, {{}, asOwner, child.path()});
    EXPECT_TRUE(compacted.told().contains(QLatin1String("successfully repaired"))) << compacted.told().toStdString();

    QFile::remove(lockFile());
    {
        QFile planted(lockFile());
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(lockFile()).constData(), other, other), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lockFile()).constData(), 0644), 0);
    const QByteArray bytes = bytesOf(file());
    const ChildEnd refused = runWithin(QStringLiteral("repair"), m_folder, {file()}, 300000, {{}, asOwner, child.path()});
    EXPECT_TRUE(refused.told().contains(QStringLiteral("The lock file %1 cannot be taken: it belongs to uid 4321, with rights 0644, which do "
                                                      "not let this user, uid 12345, write it")
                                           .arg(lockFile())))
        << refused.told().toStdString();
    EXPECT_FALSE(refused.told().contains(QLatin1String("Bad file descriptor"))) << refused.told().toStdString();
    EXPECT_TRUE(bytesOf(file()) == bytes);
    EXPECT_TRUE(QDir(m_folder + QStringLiteral("data")).entryList({QStringLiteral("*.bak"), QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}
