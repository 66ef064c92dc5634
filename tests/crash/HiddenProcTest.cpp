// A machine without /proc (a small container that mounts none): the system
// shows no descriptor as a path there. A repair works in its work folder
// through the descriptor that holds the folder, and a start counts the
// files it may still open: each must do there what it does where /proc is
// mounted. Each operation runs twice on two copies of one shop, the
// program's own in a child process: once as it is, once with /proc hidden
// from the child (in a mount space of its own, an empty file system over
// it). The two say the same words, leave the same rows in the file (or the
// file byte for byte as found, where the one as it is changes nothing) and
// the same files beside it; the next start shows the main window.
#include "CrashHarness.h"
#include "PlantedFiles.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;
using dk::test::bytesOf;

namespace {

// The exit code of a child that could not hide /proc from itself.
constexpr int kCannotHide = 86;

// Writes a text into a file of the system's; false when it cannot. After
// fork, before exec: system calls alone.
bool writeSystemFile(const char *path, const std::string &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// What the child runs before the program, to hide /proc from it: a mount
// space of its own (as root; else within a user space of its own, where it
// is root), its mounts kept from the test's, an empty file system over
// /proc. Then the set-up of the case.
std::function<void()> hidingProc(const std::function<void()> &then)
{
    const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
    return [uidMap, gidMap, then] {
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeSystemFile("/proc/self/setgroups", "deny") ||
                !writeSystemFile("/proc/self/uid_map", uidMap) || !writeSystemFile("/proc/self/gid_map", gidMap))
                ::_exit(kCannotHide);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 || ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0 ||
            ::access("/proc/self", F_OK) == 0)
            ::_exit(kCannotHide);
        if (then)
            then();
    };
}

// A labour line written around its table's rules: the engine's check finds
// it, and the repair reads the file page by page and keeps it as found.
void breakARule(const QString &file)
{
    auto db = db::Database::open(file);
    db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db->exec(QStringLiteral("UPDATE JOB SET ELAPSED = '' WHERE ID = (SELECT MIN(ID) FROM JOB)"));
    db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// What a child said once its count was armed, its shop's folder, the
// process numbers in the names of a run's files and the times of its log
// lines put as words.
QString said(const ChildEnd &end, const QString &folder)
{
    QString out = QString::fromLocal8Bit(end.output);
    const qsizetype armed = out.indexOf(QLatin1String("armed\n"));
    out = (armed < 0 ? out : out.mid(armed + 6)).trimmed();
    static const QRegularExpression process(QStringLiteral("\\.[0-9]+-([0-9]{5})"));
    static const QRegularExpression time(QStringLiteral("[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    return out.replace(folder, QStringLiteral("SHOP/")).replace(process, QStringLiteral(".PROCESS-\\1")).replace(time, QStringLiteral("TIME"));
}

// The rows of each table of the file, and the engine's check of it; or
// why the file cannot be read.
std::string rowsOfFile(const QString &file)
{
    try {
        QStringList out = rowsIn(file, QStringLiteral("PRAGMA integrity_check"));
        for (const QString &table : rowsIn(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")))
            out << table + QStringLiteral(": ") + rowsIn(file, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).join(QString());
        return out.join(QLatin1Char('\n')).toStdString();
    } catch (const db::DbError &e) {
        return "the file cannot be read: " + e.description().toStdString();
    }
}

// The names in the data folder, process numbers put as words.
std::string namesIn(const QString &folder)
{
    static const QRegularExpression process(QStringLiteral("\\.[0-9]+-([0-9]{5})"));
    QStringList out;
    for (QString n : QDir(folder + QStringLiteral("data")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        out << n.replace(process, QStringLiteral(".PROCESS-\\1"));
    return out.join(QLatin1Char(',')).toStdString();
}

} // namespace

TEST(HiddenProcTest, ARepairAndAStartWorkAsTheyDoWhereProcIsMounted)
{
    QTemporaryDir dir;
    const auto sixteenFiles = [] {
        const struct rlimit sixteen{16, 16};
        if (::setrlimit(RLIMIT_NOFILE, &sixteen) != 0)
            ::_exit(99);
    };
    const struct {
        const char *what;
        const char *scenario;
        std::function<void(const QString &file)> damage; // before the child runs
        std::function<void()> inChild;
        const char *words; // what both say, in part
    } cases[] = {
        {"Repair Data File on a file with a row against its table's rules", "repair", breakARule, {},
         "Data files repaired, but some records could not be read and were not recovered."},
        {"Repair Data File on a file with a leaf written over", "repairleaf", {}, {}, "could not read some records"},
        {"the start-up repair of a file whose header is written over", "repairstart", {}, {}, "Data files repaired."},
        {"a station compacting its file", "compact", {}, {}, ""},
        {"a start that may open 16 files", "start", {}, sixteenFiles, "Dravick may open too few files to work on the folder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString seen = freshShop(dir.path(), QStringLiteral("%1-seen").arg(QLatin1String(c.scenario)), Mode::StandAlone);
        const QString hidden = freshShop(dir.path(), QStringLiteral("%1-hidden").arg(QLatin1String(c.scenario)), Mode::StandAlone);
        for (const QString &folder : {seen, hidden}) {
            const QString file = folder + QStringLiteral("data/hvdata.mdb");
            // The file alone, its log folded in: one that changes nothing
            // leaves its bytes as they are.
            db::Database::open(file, db::Database::Mode::Private)->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            for (const char *beside : {"-wal", "-shm"})
                QFile::remove(file + QLatin1String(beside));
            if (c.damage)
                c.damage(file);
        }
        const QString seenFile = seen + QStringLiteral("data/hvdata.mdb"), hiddenFile = hidden + QStringLiteral("data/hvdata.mdb");
        const QByteArray seenFound = bytesOf(seenFile), hiddenFound = bytesOf(hiddenFile);

        const ChildEnd asItIs = runWithin(QLatin1String(c.scenario), seen, {}, 300000, {{}, c.inChild, {}});
        const ChildEnd withoutProc = runWithin(QLatin1String(c.scenario), hidden, {}, 300000, {{}, hidingProc(c.inChild), {}});
        if (withoutProc.exitCode == kCannotHide)
            GTEST_SKIP() << "this system lets no child hide /proc from itself (unshare or mount refused)";

        EXPECT_EQ(withoutProc.exitCode, asItIs.exitCode) << said(withoutProc, hidden).toStdString();
        EXPECT_EQ(said(withoutProc, hidden).toStdString(), said(asItIs, seen).toStdString());
        EXPECT_TRUE(said(asItIs, seen).contains(QLatin1String(c.words))) << said(asItIs, seen).toStdString();
        if (bytesOf(seenFile) == seenFound) {
            EXPECT_TRUE(bytesOf(hiddenFile) == hiddenFound) << "the file as found";
        } else {
            EXPECT_EQ(rowsOfFile(hiddenFile), rowsOfFile(seenFile));
        }
        EXPECT_EQ(namesIn(hidden), namesIn(seen));

        // The next start, /proc still hidden: the main window, on what the
        // run left.
        const ChildEnd next = runWithin(QStringLiteral("start"), hidden, {}, 300000, {{}, hidingProc({}), {}});
        EXPECT_EQ(next.exitCode, 0) << said(next, hidden).toStdString();
    }
}
