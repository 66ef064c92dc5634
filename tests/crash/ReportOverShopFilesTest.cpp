// A report a station's user prints to a file (a report printed to a PDF
// file, Order Entry's job ticket saved as a PDF) under the name of a file
// the shop's stations use, while another station holds the shop: the
// stations' lock, the posted-jobs file, the other station's report
// database, a report layout, and in compatible mode a file of the DOS folder. Each is
// refused in words that say what the file is, and the file stands as it
// was; a repair from a third station is then still refused while the
// other station runs, its lock whole. So it is when the station reaches the
// shop's folders by a second path (the share mounted a second time). Each
// station is a child program (crash_child) of its own.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "StoppedChild.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;
using dk::test::bytesOf;

namespace {

// What stands under a name: the file (its inode) and its bytes, or that
// nothing does.
QByteArray standing(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QByteArray("<nothing>");
    return "inode " + QByteArray::number(quint64(st.st_ino)) + ": " + bytesOf(file);
}

// The names in a file's folder, but for the report templates the pdf
// scenario puts beside the database first, as the new-database tool does.
QStringList namesBeside(const QString &file)
{
    QStringList names = QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".rpt")); });
    return names;
}

struct Refused {
    const char *what;
    QString file;
    const char *kind; // the pdf scenario's: "report" or "ticket"
    QString words;     // what the file is
    QString seen = {}; // the file as the test sees it, when the station names it by a path of its own
    QString shopPath = {}; // the shop's file it is, when it is one by another path (a hard link)
};

// What the station tells of a name refused, the whole of it: a choice to
// make again, with no error number and no request to call support.
QString refusal(const Refused &c)
{
    const QString is = c.shopPath.isEmpty() ? QStringLiteral("'%1' is %2").arg(c.file, c.words)
                                            : QStringLiteral("'%1' is '%2' by another path, %3").arg(c.file, c.shopPath, c.words);
    return QStringLiteral("told: %1: a report cannot be written in its place. Choose another name.\ndone").arg(is);
}

// Each file printed to by a station of its own (set up so): refused in
// those words alone, the file as it was, nothing of the report beside it.
void expectRefused(const QString &folder, const QList<Refused> &cases, const ChildSetUp &setUp = {})
{
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.what);
        const QString seen = c.seen.isEmpty() ? c.file : c.seen;
        const QByteArray before = standing(seen);
        const QStringList names = namesBeside(seen);
        const ChildEnd end = runWithin(QStringLiteral("pdf"), folder, {QString::fromLatin1(c.kind), c.file}, 120000, setUp);
        EXPECT_TRUE(end.finished()) << end.told().toStdString();
        EXPECT_TRUE(end.told().contains(refusal(c))) << end.told().toStdString();
        EXPECT_TRUE(standing(seen) == before) << "the file is not as it was";
        EXPECT_EQ(namesBeside(seen).join(QLatin1Char(' ')).toStdString(), names.join(QLatin1Char(' ')).toStdString())
            << "something of the report was left beside it";
    }
}

// The exit code of a child that could not be given its second paths.
constexpr int kNoSecondPath = 77;

// Run in the child before the program starts: a mount namespace of its own
// (and a user namespace where it is not root, as "unshare --mount
// --map-root-user" makes), in which each folder is mounted a second time
// at its pair's place. Nothing beyond system calls (the child is a fork of
// the test). A child the system does not let do so says why and ends with
// kNoSecondPath.
std::function<void()> secondPaths(const QList<std::pair<QString, QString>> &folders)
{
    auto binds = std::make_shared<std::vector<std::pair<QByteArray, QByteArray>>>();
    for (const auto &[folder, second] : folders)
        binds->emplace_back(QFile::encodeName(folder), QFile::encodeName(second));
    const auto uidMap = std::make_shared<QByteArray>("0 " + QByteArray::number(::getuid()) + " 1");
    const auto gidMap = std::make_shared<QByteArray>("0 " + QByteArray::number(::getgid()) + " 1");
    return [binds, uidMap, gidMap] {
        const auto fail = [](const char *why) {
            const char head[] = "second path: ";
            (void)!::write(STDERR_FILENO, head, sizeof head - 1);
            (void)!::write(STDERR_FILENO, why, ::strlen(why));
            (void)!::write(STDERR_FILENO, "\n", 1);
            ::_exit(kNoSecondPath);
        };
        const auto writeTo = [](const char *file, const QByteArray &text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool written = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
            if (fd >= 0)
                ::close(fd);
            return written;
        };
        if (::unshare(CLONE_NEWNS) != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                fail("no mount namespace of the child's own (unshare)");
            if (!writeTo("/proc/self/setgroups", "deny") || !writeTo("/proc/self/uid_map", *uidMap) ||
                !writeTo("/proc/self/gid_map", *gidMap))
                fail("no user of the user namespace (uid_map)");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            fail("the mounts could not be made the child's own");
        for (const auto &[folder, second] : *binds)
            if (::mount(folder.constData(), second.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0)
                fail("a folder could not be mounted a second time (mount --bind)");
    };
}

} // namespace

TEST(ReportOverShopFiles, AReportNeverTakesThePlaceOfAFileTheStationsUse)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::StandAlone);
    const QString data = folder + QStringLiteral("data/");
    // Another station holds the shop, a report view open: its report
    // database made in the data folder.
    StoppedChild other(QStringLiteral("stay"), folder, {QStringLiteral("other"), QStringLiteral("WIPDRAVICK")}, 1);
    ASSERT_TRUE(other.stopped()) << other.output().toStdString();
    const QStringList reportDatabases = QDir(data).entryList({QStringLiteral("~~*.mdb")}, QDir::Files);
    ASSERT_EQ(reportDatabases.size(), 1) << "the other station's report view made no database of its own";

    expectRefused(folder, {
        {"the stations' lock", data + QStringLiteral("hvdata.ldb"), "report",
         "the file by which the stations that share the shop's data know each other"},
        {"the stations' lock, from the job ticket", data + QStringLiteral("hvdata.ldb"), "ticket",
         "the file by which the stations that share the shop's data know each other"},
        {"the posted-jobs file", data + QStringLiteral("PostedJobs.mdb"), "ticket", "the posted-jobs file, which the stations share"},
        {"the other station's report database", data + reportDatabases.first(), "report",
         "a station's report database, or a file the database engine keeps beside one: the stations' report databases take "
         "the names that begin \"~~\""},
        {"a report layout", data + QStringLiteral("Dravick.rpt"), "report",
         "the layout by which the stations print one of the shop's reports"},
    });

    // The other station still holds the shop: a repair is refused.
    const ChildEnd repair = runChild(QStringLiteral("repair"), folder);
    EXPECT_TRUE(repair.told().contains(QStringLiteral("another station has it open"))) << repair.told().toStdString();
    ASSERT_TRUE(other.goOn()) << other.output().toStdString();
    const ChildEnd end = other.resume();
    EXPECT_TRUE(end.finished()) << end.told().toStdString();
}

// In compatible mode the DOS version's files are the stations' too: a
// report under the name of one, as the folder spells it or not, is refused.
TEST(ReportOverShopFiles, InCompatibleModeAReportNeverTakesThePlaceOfADosFile)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    QString jobLog;
    for (const QString &name : QDir(dos).entryList(QDir::Files))
        if (name.compare(QLatin1String("job.log"), Qt::CaseInsensitive) == 0)
            jobLog = name;
    ASSERT_FALSE(jobLog.isEmpty()) << "the shop has no job.log";
    const QString words = QStringLiteral("the name of the DOS version's job register");
    expectRefused(folder, {
        {"the job register", dos + jobLog, "report", words},
        {"the job register, its name in other letters", dos + (jobLog == jobLog.toUpper() ? jobLog.toLower() : jobLog.toUpper()),
         "ticket", words},
    });
}

// The user's own PDF in the DOS folder is none of the DOS version's files:
// a job ticket printed there under a new name is written, and the same
// print again writes it again, in place of the first, once the user said
// Yes to replacing it (the one word asked).
// Beside it every kind of file of the DOS version's layouts the shop holds
// is refused, by its own path and by a hard link in another folder (the
// same file: its inode and bytes), in words that say what it is.
TEST(ReportOverShopFiles, InCompatibleModeTheUsersPdfInTheDosFolderIsWrittenAgainAndEveryDosFileRefused)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString dos = folder + QStringLiteral("dos/");
    const QString ticket = dos + QStringLiteral("ticket.pdf");
    QList<QByteArray> printed;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "the first print" : "the same print again");
        const ChildEnd end = runWithin(QStringLiteral("pdf"), folder, {QStringLiteral("ticket"), ticket}, 120000);
        EXPECT_TRUE(end.finished()) << end.told().toStdString();
        const QString asked = round == 1 ? QString() : QStringLiteral("ticket.pdf already exists.\nDo you want to replace it?");
        EXPECT_TRUE(end.told().contains(QStringLiteral("told: %1\ndone").arg(asked))) << end.told().toStdString();
        printed << standing(ticket);
        EXPECT_TRUE(bytesOf(ticket).startsWith("%PDF")) << "no ticket was written";
    }
    ASSERT_EQ(printed.size(), 2);
    EXPECT_NE(printed[0].left(printed[0].indexOf(':')), printed[1].left(printed[1].indexOf(':'))) << "the second print took no place of the first";

    // One file of each kind the shop's DOS folder holds.
    const QString kept = QStringLiteral(", kept for the DOS version");
    const QString form = QStringLiteral("a name of the form the DOS version gives ");
    const struct {
        const char *pattern;
        QString words;
    } kinds[] = {
        {"job\\.log", QStringLiteral("the name of the DOS version's job register")},
        {"concur\\.brk", QStringLiteral("the name of the DOS version's break codes")},
        {"employee\\.dat", QStringLiteral("the name of the DOS version's employee file")},
        {"product\\.dat", QStringLiteral("the name of the DOS version's product file")},
        {"dept\\.dat", QStringLiteral("the name of the DOS version's department file")},
        {"depthrs\\.dat", QStringLiteral("the name of the DOS version's departments' hours")},
        {"\\d{8}\\.dat", form + QStringLiteral("a job's lines") + kept},
        {"[a-z]{3}\\d{2}\\.dat", form + QStringLiteral("a department's operations") + kept},
        {"[a-z]{3}\\d{2}\\.std", form + QStringLiteral("a department's standards") + kept},
        {"\\d{4}\\.emp", form + QStringLiteral("an employee's minutes") + kept},
        {"moda\\d{4}\\.\\d{2}", form + QStringLiteral("a day's transactions") + kept},
        {"inv\\d{4}\\.\\d{2}", form + QStringLiteral("a day's inventory bookings") + kept},
    };
    const QString elsewhere = folder + QStringLiteral("mine/");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QList<Refused> cases;
    const QStringList names = QDir(dos).entryList(QDir::Files, QDir::Name);
    for (const auto &k : kinds) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(k.pattern)),
                                         QRegularExpression::CaseInsensitiveOption);
        const auto found = std::find_if(names.cbegin(), names.cend(), [&](const QString &n) { return pattern.match(n).hasMatch(); });
        ASSERT_NE(found, names.cend()) << "the shop has no file " << k.pattern;
        const QString file = dos + *found;
        const QString hard = elsewhere + *found + QStringLiteral(".pdf");
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()), 0);
        cases << Refused{k.pattern, file, cases.size() % 2 ? "ticket" : "report", k.words};
        cases << Refused{k.pattern, hard, cases.size() % 2 ? "ticket" : "report", k.words, {}, file};
    }
    expectRefused(folder, cases);
}

// The station reaches the shop's folders by a second path as well: the data
// folder and the DOS folder mounted a second time (a bind mount; a share
// mounted twice looks so). A report printed through the second path under
// the name of the stations' lock, the error log or a DOS file is refused in
// the words the first path gets, each file as it was (the same file, the
// same bytes); a new name there is written, and so is a name that only
// begins as one of theirs, or one of theirs in another folder.
TEST(ReportOverShopFiles, ThroughASecondMountAReportNeverTakesThePlaceOfAFileTheStationsUse)
{
    QTemporaryDir parent;
    const QString folder = freshShop(parent.path(), QStringLiteral("shop"), Mode::Compatible);
    const QString data = folder + QStringLiteral("data/");
    const QString dos = folder + QStringLiteral("dos/");
    const QString secondData = folder + QStringLiteral("second-data/");
    const QString secondDos = folder + QStringLiteral("second-dos/");
    ASSERT_TRUE(QDir().mkpath(secondData) && QDir().mkpath(secondDos));
    const ChildSetUp twice{{}, secondPaths({{data, secondData}, {dos, secondDos}}), {}};
    QFile log(data + QStringLiteral("dkerror.txt"));
    ASSERT_TRUE(log.open(QIODevice::Append) && log.write("the stations' own line\n") > 0);
    log.close();
    QString jobLog;
    for (const QString &name : QDir(dos).entryList(QDir::Files))
        if (name.compare(QLatin1String("job.log"), Qt::CaseInsensitive) == 0)
            jobLog = name;
    ASSERT_FALSE(jobLog.isEmpty()) << "the shop has no job.log";

    // What is none of the shop's files is written: a new name through the
    // second path, a name there that begins as the stations' lock's, a file
    // of the user's own elsewhere under the error log's name.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("mine")));
    QFile mine(folder + QStringLiteral("mine/dkerror.txt"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly) && mine.write("the user's own\n") > 0);
    mine.close();
    const struct {
        const char *what;
        QString file;
        QString seen;
    } written[] = {
        {"a new name", secondData + QStringLiteral("listing.pdf"), data + QStringLiteral("listing.pdf")},
        {"a name that begins as the lock's", secondData + QStringLiteral("hvdata.ldb.pdf"), data + QStringLiteral("hvdata.ldb.pdf")},
        {"the user's own file of the error log's name", mine.fileName(), mine.fileName()},
    };
    for (const auto &w : written) {
        SCOPED_TRACE(w.what);
        const ChildEnd end = runWithin(QStringLiteral("pdf"), folder, {QStringLiteral("report"), w.file}, 120000, twice);
        if (end.exitCode == kNoSecondPath)
            GTEST_SKIP() << "the system gives the test no second path to the shop's folders: " << end.told().toStdString();
        EXPECT_TRUE(end.finished()) << end.told().toStdString();
        EXPECT_TRUE(end.told().contains(QLatin1String("told: \ndone"))) << end.told().toStdString();
        EXPECT_TRUE(bytesOf(w.seen).startsWith("%PDF")) << "no report was written";
    }

    // Another station holds the shop: its lock stands.
    StoppedChild other(QStringLiteral("stay"), folder, {QStringLiteral("other"), QStringLiteral("WIPDRAVICK")}, 1);
    ASSERT_TRUE(other.stopped()) << other.output().toStdString();
    expectRefused(folder,
                  {
                      {"the stations' lock", secondData + QStringLiteral("hvdata.ldb"), "report",
                       "the file by which the stations that share the shop's data know each other", data + QStringLiteral("hvdata.ldb")},
                      {"the error log", secondData + QStringLiteral("dkerror.txt"), "ticket", "the error log the stations write",
                       data + QStringLiteral("dkerror.txt")},
                      {"the job register", secondDos + jobLog, "report",
                       "the name of the DOS version's job register", dos + jobLog},
                  },
                  twice);
    ASSERT_TRUE(other.goOn()) << other.output().toStdString();
    const ChildEnd end = other.resume();
    EXPECT_TRUE(end.finished()) << end.told().toStdString();
}
