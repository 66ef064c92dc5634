// What a repair and a compaction touch beside the database file: only the
// files they make, known by their names (a user's own copy is never taken
// for one, whatever bytes it holds); through a symbolic link, the file the
// link names, where it lies, the link left as it was; and the file keeps
// its rights.
#include "RepairFixture.h"
#include "Unwritable.h"
#include "AccessLists.h"

#include "database/Messages.h"
#include "database/Repair.h"
#include "database/RepairFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <functional>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <iostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using namespace dk::db;
using test::bytesOf;
using test::writeBytes;
using test::accessListFor;
using test::attributesOf;

namespace {

// A step of the program that may touch the files beside the database: the
// repair, the compaction, start-up's clean-up of a run cut short.
struct Rebuild {
    const char *what;
    std::function<bool()> run;
};

struct Rights {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
};

Rights rightsOf(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return {};
    return {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777)};
}

std::string text(const Rights &r)
{
    return QStringLiteral("%1:%2 %3").arg(r.owner).arg(r.group).arg(r.mode, 4, 8, QLatin1Char('0')).toStdString();
}

// What a symbolic link holds, as written.
QString linkText(const QString &link)
{
    char buffer[4096] = {};
    const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer - 1);
    return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

class RepairFilesTest : public test::RepairTest {
protected:
    void checkpoint() const { open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }
    // The database file moved into a folder of its own, reached through a
    // symbolic link in its place that names it by a relative path.
    QString linkTheFile() const
    {
        const QString target = path(QStringLiteral("store/hvdata.mdb"));
        EXPECT_TRUE(QDir(dir()).mkdir(QStringLiteral("store")));
        EXPECT_TRUE(QFile::rename(dbPath(), target));
        EXPECT_EQ(::symlink("store/hvdata.mdb", QFile::encodeName(dbPath()).constData()), 0);
        return target;
    }
    // The files of a folder named after the database other than the file
    // itself, the engine's journal files of it and the stations' lock.
    static QStringList besideTheFile(const QString &folder)
    {
        QStringList out = QDir(folder).entryList({QStringLiteral("hvdata.*")}, QDir::Files | QDir::Hidden | QDir::System);
        out.removeIf([](const QString &n) {
            return n == QLatin1String("hvdata.mdb") || n.startsWith(QLatin1String("hvdata.mdb-")) || n == QLatin1String("hvdata.ldb");
        });
        return out;
    }
    static ::testing::AssertionResult nothingBeside(const QString &folder)
    {
        const QStringList left = besideTheFile(folder);
        if (left.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "left beside the file: " << left.join(QStringLiteral(", ")).toStdString();
    }
    // A run of this station whose process is gone (no process has that number).
    QString cutShortRun(const QString &folder) const
    {
        return folder + QLatin1Char('/') + repair_files::stationRepairPrefix(dbPath()) + QStringLiteral("99999999-00001");
    }
};

// Copies the user keeps beside the file, byte for byte the file as it
// stands: a name of the user's own, and names that merely start as the
// names of this station's runs do. Neither a repair nor a compaction takes
// any of them for a backup of its own (to rename and remove it after a
// plain success), nor does start-up's clean-up take them for a run cut
// short; each rebuild is a plain one, and the file keeps every row.
TEST_F(RepairFilesTest, TheUsersOwnCopiesBesideTheFileAreNeverTouched)
{
    fillJobs(30);
    checkpoint();
    const QString station = repair_files::stationRepairPrefix(dbPath());
    // The last two: a run's backup of a name that does not say whose file
    // it is, and one of another file of the folder.
    const QString otherNaming = QStringLiteral("hvdata.") + station.section(QLatin1Char('.'), -2, -2) + QLatin1Char('.');
    const QStringList copies{QStringLiteral("hvdata.save.bak"), station + QStringLiteral("bak"),
                             station + QStringLiteral("99999999-old.bak"), station + QStringLiteral("99999999-1.bak"),
                             station + QStringLiteral("99999999-00001.bak.keep"), station + QStringLiteral("99999999-0001.bak"),
                             otherNaming + QStringLiteral("99999999-00001.bak"),
                             QStringLiteral("hvdata.db.") + station.section(QLatin1Char('.'), -2, -2) + QStringLiteral(".99999999-00001.bak")};
    const Rebuild rebuilds[] = {
        {"a repair", [&] {
             const bool ok = repairDataFile(dbPath(), true);
             EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Data files successfully repaired.\n\n")))
                 << m_prompter.lastMessage().toStdString();
             return ok;
         }},
        {"a compaction", [&] {
             const RepairOutcome out = compactDatabaseFile(dbPath());
             EXPECT_TRUE(out.plainSuccess()) << out.errorText.toStdString();
             return out.ok;
         }},
        {"start-up's clean-up", [&] {
             cleanLeftoverRepairFiles(dbPath());
             return QFileInfo(dbPath()).isFile();
         }},
    };
    for (const Rebuild &r : rebuilds) {
        SCOPED_TRACE(r.what);
        m_prompter.clear();
        const QByteArray file = bytesOf(dbPath());
        for (const QString &c : copies)
            writeBytes(path(c), file);
        const auto rows = rowsIn(dbPath());
        EXPECT_TRUE(r.run());
        for (const QString &c : copies)
            EXPECT_TRUE(QFileInfo::exists(path(c)) && bytesOf(path(c)) == file) << c.toStdString() << " is not as the user left it";
        EXPECT_TRUE(holdsRows(dbPath(), rows));
        QStringList left = strays();
        for (const QString &c : copies)
            left.removeAll(c);
        EXPECT_TRUE(left.isEmpty()) << left.join(',').toStdString();
        for (const QString &c : copies)
            QFile::remove(path(c));
    }
}

// The data file is a symbolic link to the file in another folder. The
// repair of the damaged file and the compaction work on the file the link
// names, in its own folder: the repair rebuilds it there, every row of it
// read back (less the one it cannot carry over), passing the engine's full
// check, and keeps the file as it found it beside it, byte for byte; the
// compaction puts its copy there, every row as it was. The link is still
// the same link, and nothing is left beside it. A repair that can save
// nothing names the copy it kept where it kept it.
TEST_F(RepairFilesTest, ARebuildThroughALinkRebuildsTheFileItNamesWhereItLiesAndLeavesTheLink)
{
    fillJobs(40);
    breakARule();
    checkpoint();
    const QString target = linkTheFile();
    const QString store = QFileInfo(target).canonicalPath();
    const QByteArray damaged = bytesOf(target);
    const auto rows = rowsIn(target);
    const struct {
        const char *what;
        std::function<bool()> run;
        bool repair; // else a compaction, which keeps the job that breaks its table's rules
    } rebuilds[] = {
        {"a repair", [&] { return repairDataFile(dbPath(), true); }, true},
        {"a compaction", [&] { return compactDatabaseFile(dbPath()).ok; }, false},
    };
    for (const auto &r : rebuilds) {
        SCOPED_TRACE(r.what);
        m_prompter.clear();
        writeBytes(target, damaged);
        ASSERT_TRUE(r.run()) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(QFileInfo(dbPath()).isSymLink());
        EXPECT_EQ(linkText(dbPath()), QStringLiteral("store/hvdata.mdb"));
        EXPECT_TRUE(nothingBeside(dir()));
        ASSERT_TRUE(QFileInfo(target).isFile());
        EXPECT_TRUE(holdsRows(target, r.repair ? lessTheBrokenJob(rows) : rows));
        if (!r.repair) {
            EXPECT_TRUE(nothingBeside(store));
            continue;
        }
        const QStringList kept = besideTheFile(store);
        EXPECT_TRUE(Database::open(target, Database::Mode::Private)->integrityProblems(false).isEmpty());
        ASSERT_EQ(kept.size(), 1) << kept.join(',').toStdString();
        EXPECT_TRUE(bytesOf(store + QLatin1Char('/') + kept.first()) == damaged);
        EXPECT_TRUE(m_prompter.lastMessage().startsWith(
            QStringLiteral("Data files repaired, but some records could not be read and were not recovered. The file as it was "
                           "before the repair is kept as %1.")
                .arg(store + QLatin1Char('/') + kept.first())))
            << m_prompter.lastMessage().toStdString();
        QFile::remove(store + QLatin1Char('/') + kept.first());
    }

    // A file with nothing in it to save is left as it was, and the message
    // says where copies of an earlier state would be: beside the file the
    // link names.
    m_prompter.clear();
    damageBeyondRepair(10000, '\x01');
    EXPECT_FALSE(repairDataFile(dbPath(), true));
    EXPECT_TRUE(QFileInfo(dbPath()).isSymLink());
    EXPECT_TRUE(nothingBeside(dir()));
    EXPECT_TRUE(nothingBeside(store));
    EXPECT_TRUE(m_prompter.lastMessage().contains(
        QStringLiteral("There is no backup of an earlier state of it in the folder %1: put back the copy of the data folder kept "
                       "last, then start Dravick again.")
            .arg(store)))
        << m_prompter.lastMessage().toStdString();
}

// A station that opened the file by the path the link names holds the
// file as much as one that opened the link: the repair through the link is
// refused, and the file, the link and both folders are left as they were.
TEST_F(RepairFilesTest, AStationThatOpenedTheFileALinkNamesKeepsTheRepairOut)
{
    fillJobs(20);
    checkpoint();
    const QString target = linkTheFile();
    const QByteArray file = bytesOf(target);
    auto other = Database::open(target);
    EXPECT_FALSE(repairDataFile(dbPath(), true));
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("The database file %1 cannot be repaired now: another station has it open.").arg(dbPath())))
        << m_prompter.lastMessage().toStdString();
    EXPECT_FALSE(compactDatabaseFile(dbPath()).ok);
    EXPECT_TRUE(other->isOpen());
    EXPECT_TRUE(bytesOf(target) == file);
    EXPECT_EQ(linkText(dbPath()), QStringLiteral("store/hvdata.mdb"));
    EXPECT_TRUE(nothingBeside(dir()));
    EXPECT_TRUE(nothingBeside(QFileInfo(target).absolutePath()));
}

// A chain of links (the data file a link to a link in another folder, that
// one to the file in a third): the repair and the compaction take the one
// lock that names the file, beside it, and leave no lock file anywhere
// along the chain, nor beside the file when there was none before.
TEST_F(RepairFilesTest, ARebuildThroughAChainOfLinksLeavesNoLockAlongIt)
{
    fillJobs(20);
    checkpoint();
    const QString target = linkTheFile();
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("chain")));
    ASSERT_TRUE(QFile::remove(dbPath()));
    ASSERT_EQ(::symlink("../store/hvdata.mdb", QFile::encodeName(path(QStringLiteral("chain/hvdata.mdb"))).constData()), 0);
    ASSERT_EQ(::symlink("chain/hvdata.mdb", QFile::encodeName(dbPath()).constData()), 0);
    for (const QString &folder : {dir(), path(QStringLiteral("chain")), QFileInfo(target).absolutePath()})
        QFile::remove(folder + QStringLiteral("/hvdata.ldb"));
    for (const auto &[what, run] : {std::pair<const char *, std::function<bool()>>{"a repair", [&] { return repairDataFile(dbPath(), true); }},
                                    {"a compaction", [&] { return compactDatabaseFile(dbPath()).ok; }}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(run()) << m_prompter.lastMessage().toStdString();
        for (const QString &folder : {dir(), path(QStringLiteral("chain")), QFileInfo(target).absolutePath()})
            EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/hvdata.ldb"))) << folder.toStdString();
        EXPECT_EQ(linkText(dbPath()), QStringLiteral("chain/hvdata.mdb"));
    }
}

// A refusal says its true cause, and the run leaves nothing behind: the
// data file a link to a file in a folder that takes no new file (the lock
// the file needs cannot be made there), and a file on a disk with no inode
// left (a small file system of its own, where the test may make one).
TEST_F(RepairFilesTest, ARefusalSaysWhyTheFilesFolderTakesNoFile)
{
    fillJobs(20);
    checkpoint();
    const QString target = linkTheFile();
    const QString store = QFileInfo(target).absolutePath();
    QFile::remove(store + QStringLiteral("/hvdata.ldb"));
    const QByteArray bytes = bytesOf(target);
    {
        test::Unwritable unwritable(store);
        if (!unwritable.held())
            GTEST_SKIP() << unwritable.why().toStdString();
        EXPECT_FALSE(repairDataFile(dbPath(), true));
        EXPECT_TRUE(m_prompter.lastMessage().startsWith(
            QStringLiteral("Error while attempting to repair file %1:\n\n(3027) The database file %2 cannot be written: its folder %3 "
                           "does not allow new files (")
                .arg(dbPath(), target, store)))
            << m_prompter.lastMessage().toStdString();
        EXPECT_FALSE(m_prompter.lastMessage().contains(QStringLiteral("in use")));
    }
    EXPECT_TRUE(bytesOf(target) == bytes);
    EXPECT_TRUE(nothingBeside(dir()));
    EXPECT_TRUE(nothingBeside(store));

    // A file system of two inodes: its folder, and the file.
    if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no file system of its own can be made here";
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("small")));
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=4m,nr_inodes=2") != 0)
        GTEST_SKIP() << "no file system of its own can be made here";
    writeBytes(small + QStringLiteral("/hvdata.mdb"), bytes);
    m_prompter.clear();
    EXPECT_FALSE(repairDataFile(small + QStringLiteral("/hvdata.mdb"), true));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(
        QStringLiteral("Error while attempting to repair file %1/hvdata.mdb:\n\n(3026) There is not enough room in the folder %1 for the "
                       "files the repair of %1/hvdata.mdb makes beside it: no inode is left on its disk (")
            .arg(small)))
        << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(bytesOf(small + QStringLiteral("/hvdata.mdb")) == bytes);
    ::umount(QFile::encodeName(small).constData());

    // A file system with room for the file, the engine's index of its log,
    // the backup and the work copy, but not for the engine's log of the
    // write into the file: the room the run needs is counted before it
    // builds anything, and the run is refused in the room's words, the
    // file as it was, no copy of it kept.
    const qint64 size = bytes.size();
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=" + QByteArray::number(3 * size + size / 2)), 0);
    writeBytes(small + QStringLiteral("/hvdata.mdb"), bytes);
    m_prompter.clear();
    EXPECT_FALSE(repairDataFile(small + QStringLiteral("/hvdata.mdb"), true));
    const QString told = m_prompter.lastMessage();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Error while attempting to repair file %1/hvdata.mdb:\n\n(3026) There is not enough room "
                                               "in the folder %1 for the files the repair of %1/hvdata.mdb makes beside it: they need "
                                               "about %2 MB there (a copy of the file as found, the work copy and the engine's log for "
                                               "writing the result into the file), and ")
                                    .arg(small, QString::number(3.0 * size / 1048576.0, 'f', 1))))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(withSupport(QStringLiteral(" MB are free. Nothing was changed; the file is left as it is."))))
        << told.toStdString();
    EXPECT_TRUE(bytesOf(small + QStringLiteral("/hvdata.mdb")) == bytes);
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("hvdata.mdb")})
        << "the run leaves nothing, its lock neither";
    ::umount(QFile::encodeName(small).constData());
}

// A repair through the link was killed after it had kept its backup, and
// the file has since been lost: start-up finds the run's files beside the
// file the link names, puts the backup back in that file's place (made new
// under the name the link names), and leaves the link as it was.
TEST_F(RepairFilesTest, StartUpFindsTheFilesOfARunCutShortBesideTheFileALinkNames)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    fillJobs(20);
    checkpoint();
    const QString target = linkTheFile();
    const auto rows = rowsIn(target);
    const QByteArray sound = bytesOf(target);
    const QString run = cutShortRun(QFileInfo(target).absolutePath());
    writeBytes(run + QStringLiteral(".bak"), sound);
    ASSERT_TRUE(QDir().mkdir(run + QStringLiteral(".work")));
    writeBytes(run + QStringLiteral(".work/copy"), sound.left(sound.size() / 2));
    ASSERT_TRUE(QFile::remove(target));

    cleanLeftoverRepairFiles(dbPath());
    EXPECT_EQ(linkText(dbPath()), QStringLiteral("store/hvdata.mdb"));
    EXPECT_TRUE(nothingBeside(dir()));
    EXPECT_TRUE(bytesOf(target) == sound);
    EXPECT_TRUE(holdsRows(target, rows));
    EXPECT_TRUE(nothingBeside(QFileInfo(target).absolutePath()));
    EXPECT_FALSE(QFileInfo::exists(run + QStringLiteral(".work")));
}

// A file of a shared folder owned by another user, which the group may
// write (nobody:nogroup, 0664, where the test runs as root; else 0664 and a
// group of the user's other than its own where it has one). The file that
// takes its place keeps its permission bits, owner and group: after a
// repair, after a compaction, and when start-up puts back the backup of a
// run cut short after the file was lost.
TEST_F(RepairFilesTest, TheFileKeepsItsRightsWhateverTakesItsPlace)
{
    fillJobs(40);
    breakARule();
    checkpoint();
    const QByteArray damaged = bytesOf(dbPath());
    const auto rows = rowsIn(dbPath());
    Rights rights{::geteuid(), ::getegid(), 0664};
    if (::geteuid() == 0) {
        const passwd *nobody = ::getpwnam("nobody");
        const group *nogroup = ::getgrnam("nogroup");
        rights.owner = nobody ? nobody->pw_uid : 65534;
        rights.group = nogroup ? nogroup->gr_gid : 65534;
    } else {
        gid_t groups[256];
        const int n = ::getgroups(256, groups);
        for (int i = 0; i < n && rights.group == ::getegid(); ++i)
            rights.group = groups[i];
        if (rights.group == ::getegid())
            std::cout << "The user has no group but its own: the file's group is not changed, only its mode.\n";
    }
    const QString run = cutShortRun(dir());
    const struct {
        const char *what;
        std::function<bool()> run;
        QMap<QString, QStringList> rows;
    } rebuilds[] = {
        {"a repair", [&] { return repairDataFile(dbPath(), true); }, lessTheBrokenJob(rows)},
        {"a compaction", [&] { return compactDatabaseFile(dbPath()).ok; }, rows},
        {"start-up putting back the backup of a run cut short",
         [&] {
             // The backup a run kept keeps the file's rights; then the file
             // was lost.
             if (!QFile::rename(dbPath(), run + QStringLiteral(".bak")))
                 return false;
             cleanLeftoverRepairFiles(dbPath());
             return QFileInfo(dbPath()).isFile();
         },
         rows},
    };
    for (const auto &r : rebuilds) {
        SCOPED_TRACE(r.what);
        writeBytes(dbPath(), damaged);
        ASSERT_EQ(::chown(QFile::encodeName(dbPath()).constData(), rights.owner, rights.group), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dbPath()).constData(), rights.mode), 0);
        ASSERT_EQ(text(rightsOf(dbPath())), text(rights));
        ASSERT_TRUE(r.run()) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(text(rightsOf(dbPath())), text(rights));
        EXPECT_TRUE(holdsRows(dbPath(), r.rows));
        for (const QString &left : strays())
            QFile::remove(path(left));
    }
}

// Whether a user may open the file to write, as that user's own program
// opens it.
bool userMayWrite(uid_t user, const QString &file)
{
    const QByteArray p = QFile::encodeName(file);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(gid_t(user)) != 0 || ::setuid(user) != 0)
            ::_exit(2);
        const int fd = ::open(p.constData(), O_RDWR);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file shared in a way only its attributes tell: an access list that
// lets a second user write it (the mode alone would not), and attributes of
// the user's own. The repair of a damaged file and the compaction write
// into the file itself: it keeps them all, and its inode, and the second
// user opens it to write as before. A file whose header was written over
// (no one can open it) is replaced, its attributes and access list carried
// over.
TEST_F(RepairFilesTest, TheFileKeepsItsAccessListAndAttributes)
{
    constexpr uid_t second = 12345;
    fillJobs(40);
    checkpoint();
    const QByteArray sound = bytesOf(dbPath());
    const auto rows = rowsIn(dbPath());
    auto lessTheThirdJob = rows;
    lessTheThirdJob[QStringLiteral("JOBLOG")].removeIf([](const QString &r) { return r.startsWith(QLatin1String("00000003|")); });
    ASSERT_EQ(::chmod(QFile::encodeName(dir()).constData(), 0755), 0);
    const struct {
        const char *what;
        std::function<void()> damage;
        std::function<bool()> run;
        QMap<QString, QStringList> rows;
        bool sameFile;
    } rebuilds[] = {
        {"a repair of a damaged file", [&] { breakARule(); checkpoint(); }, [&] { return repairDataFile(dbPath(), true); },
         lessTheThirdJob, true},
        {"a compaction", [] {}, [&] { return compactDatabaseFile(dbPath()).ok; }, rows, true},
        {"a repair of a file whose header was written over",
         [&] {
             QFile f(dbPath());
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(100, '\x5a'));
         },
         [&] { return repairDataFile(dbPath(), true); }, rows, false},
    };
    for (const auto &r : rebuilds) {
        SCOPED_TRACE(r.what);
        writeBytes(dbPath(), sound);
        r.damage();
        const QByteArray p = QFile::encodeName(dbPath());
        ASSERT_EQ(::chmod(p.constData(), 0640), 0);
        const QByteArray acl = accessListFor(second);
        if (::setxattr(p.constData(), "system.posix_acl_access", acl.constData(), acl.size(), 0) != 0 ||
            ::setxattr(p.constData(), "user.dravick.shared", "yes", 3, 0) != 0)
            GTEST_SKIP() << "the file system keeps no access lists or attributes here";
        ASSERT_EQ(::setxattr(p.constData(), "user.backup.tag", "weekly", 6, 0), 0);
        const auto attributes = attributesOf(dbPath());
        const Rights rights = rightsOf(dbPath());
        struct stat before {};
        ASSERT_EQ(::stat(p.constData(), &before), 0);
        if (::geteuid() == 0)
            ASSERT_TRUE(userMayWrite(second, dbPath()));

        ASSERT_TRUE(r.run()) << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(attributesOf(dbPath()), attributes);
        EXPECT_EQ(text(rightsOf(dbPath())), text(rights));
        EXPECT_TRUE(holdsRows(dbPath(), r.rows));
        if (::geteuid() == 0)
            EXPECT_TRUE(userMayWrite(second, dbPath())) << "the second user writes the file as before";
        struct stat after {};
        ASSERT_EQ(::stat(p.constData(), &after), 0);
        if (r.sameFile) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file is still the file";
            EXPECT_TRUE(open()->integrityProblems(false).isEmpty());
        }
        for (const QString &left : strays())
            QFile::remove(path(left));
    }
}

// A second name of the file in another folder (a hard link, a user's
// shortcut) would be a second log and a second lock: a repair and a
// compaction refuse the file in words that name the cause and the remedy,
// by either name, and change nothing: both names read the file as it was,
// no copy is made, and no lock file is left.
TEST_F(RepairFilesTest, AFileWithASecondNameIsRefusedAndLeftAsItIs)
{
    fillJobs(20);
    breakARule();
    checkpoint();
    QFile::remove(path(QStringLiteral("hvdata.ldb")));
    const QString otherName = path(QStringLiteral("shortcut/hvdata.mdb"));
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("shortcut")));
    ASSERT_EQ(::link(QFile::encodeName(dbPath()).constData(), QFile::encodeName(otherName).constData()), 0);
    const QByteArray bytes = bytesOf(dbPath());
    for (const QString &name : {dbPath(), otherName}) {
        SCOPED_TRACE(name.toStdString());
        m_prompter.clear();
        EXPECT_FALSE(repairDataFile(name, true));
        const QString told = m_prompter.lastMessage();
        EXPECT_TRUE(told.contains(QStringLiteral("The database file %1 has another name: it is one file under 2 names (hard links).").arg(name)))
            << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String("Remove the file's other name; a symbolic link to the file serves in its place."))) << told.toStdString();
        const RepairOutcome compacted = compactDatabaseFile(name);
        EXPECT_FALSE(compacted.ok);
        EXPECT_TRUE(compacted.errorText.contains(QLatin1String("has another name"))) << compacted.errorText.toStdString();
        EXPECT_TRUE(compacted.backupKept.isEmpty());
    }
    EXPECT_TRUE(bytesOf(dbPath()) == bytes);
    EXPECT_TRUE(bytesOf(otherName) == bytes);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
    for (const QString &folder : {dir(), path(QStringLiteral("shortcut"))})
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/hvdata.ldb"))) << folder.toStdString();
}

// A file whose rights let no one write it is refused by the repair and the
// compaction even to root, whom the system lets write it: the user's words
// are taken as meant. Nothing is copied or changed; the file keeps its
// bytes and its rights.
TEST_F(RepairFilesTest, AFileNoOneMayWriteIsRefusedEvenToRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "Only root may write a file of mode 0444; for another user the system refuses it "
                        "(RepairTest.AFileThatMayNotBeWrittenIsRefusedAndLeftAsItIs)";
    fillJobs(20);
    checkpoint();
    ASSERT_EQ(::chmod(QFile::encodeName(dbPath()).constData(), 0444), 0);
    const QByteArray bytes = bytesOf(dbPath());
    const Rights rights = rightsOf(dbPath());
    EXPECT_FALSE(repairDataFile(dbPath(), true));
    EXPECT_EQ(m_prompter.messages().join(QStringLiteral("\n---\n")).toStdString(),
              withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(3027) The database file %1 cannot be written: the "
                                         "file does not allow changes (its rights, 0444, let no one write it). Nothing was changed; the "
                                         "file is left as it is.")
                              .arg(dbPath()))
                  .toStdString());
    const RepairOutcome compacted = compactDatabaseFile(dbPath());
    EXPECT_FALSE(compacted.ok);
    EXPECT_TRUE(compacted.readOnly);
    EXPECT_TRUE(bytesOf(dbPath()) == bytes);
    EXPECT_EQ(text(rightsOf(dbPath())), text(rights));
    EXPECT_EQ(rights.mode, mode_t(0444));
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
}

// A byte copy (a backup, a file put back) whose source cannot be read says
// why, in the system's own error number, and leaves no copy behind: the
// source gone, or something else than a file under its name.
TEST_F(RepairFilesTest, ACopyWhoseSourceCannotBeReadSaysWhyAndLeavesNoCopy)
{
    const QString fifo = path(QStringLiteral("pipe.mdb"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char *what;
        QString from;
        int error;
    } cases[] = {
        {"a source that is gone", path(QStringLiteral("gone.mdb")), ENOENT},
        {"a FIFO under the source's name", fifo, EINVAL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString to = path(QStringLiteral("copy.mdb"));
        const int error = repair_files::copyWhole(c.from, to);
        EXPECT_EQ(error, c.error) << std::strerror(error);
        EXPECT_FALSE(QFileInfo::exists(to));
    }
}

} // namespace
