// What a repair makes beside the file is its own, made new by the run:
// names someone else took while it ran (a link to a file elsewhere, a FIFO,
// a folder) are never written through, waited on or removed; its backup's
// name is on the disk before the run counts on it; and the runs of another
// file of the folder are that file's alone. Each repair is the program's
// own, in a child process, on a shop's real files.
#include "CrashHarness.h"
#include "PlantedFiles.h"
#include "StoppedChild.h"

#include "database/Repair.h"
#include "database/RepairFiles.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using namespace dk;
using namespace dk::test::crash;

using dk::test::bytesOf;

namespace {

mode_t modeOf(const QString &file)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : 0;
}

// What the repair said: its output once its count was armed.
QString said(const ChildEnd &end)
{
    const QString out = QString::fromLocal8Bit(end.output);
    const qsizetype armed = out.indexOf(QLatin1String("armed\n"));
    return (armed < 0 ? out : out.mid(armed + 6)).trimmed();
}

// A labour line written around its table's rules: the engine's check finds
// it, and the repair, which cannot carry it over, keeps the file as found.
void breakARule(const QString &file)
{
    auto db = db::Database::open(file);
    db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    db->exec(QStringLiteral("UPDATE JOB SET ELAPSED = '' WHERE ID = (SELECT MIN(ID) FROM JOB)"));
    db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Lets a stopped repair go on to its end. Should it wait on the FIFO
// someone put under that name, it is let go after a minute, and the test
// fails rather than hangs.
ChildEnd resumeWatching(StoppedChild &repair, const QString &fifo)
{
    dk::test::FifoWatch watch({fifo}, 60000);
    const ChildEnd end = repair.resume(90000);
    EXPECT_FALSE(watch.sprung()) << "the run waited on the FIFO " << fifo.toStdString();
    return end;
}

// What someone else puts under a name, and whether it is still there as
// they put it.
struct Planting {
    const char *what;
    std::function<bool(const QString &name)> plant;
    std::function<bool(const QString &name)> intact;
};

class RepairRunFilesTest : public ::testing::Test {
protected:
    QString shop(const QString &name)
    {
        const QString folder = freshShop(m_dir.path(), name, Mode::StandAlone);
        breakARule(folder + QStringLiteral("data/hvdata.mdb"));
        return folder;
    }
    // The names of the data folder that are not the database's own.
    static QStringList besideTheFile(const QString &folder)
    {
        QStringList out = QDir(folder + QStringLiteral("data"))
                              .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        out.removeIf([](const QString &n) {
            return !n.startsWith(QLatin1String("hvdata.")) || n == QLatin1String("hvdata.mdb") || n == QLatin1String("hvdata.mdb-wal") ||
                   n == QLatin1String("hvdata.mdb-shm") || n == QLatin1String("hvdata.ldb");
        });
        return out;
    }

    QTemporaryDir m_dir;
};

// A repair of a damaged shop stopped at two moments: once its work files
// are there (the work copy and its journal in a folder only the run's user
// may write), when the names of its partial copy and of its backup and the
// backup's logs are known from them; and before it has made any file (its
// stations' lock just taken), when the names its first run would take are
// known from its process. Someone plants a link to a file of theirs elsewhere, a
// FIFO, or a folder under each of those names. The repair goes on under
// names of its own: it ends, the file repaired (one line lost) and the file
// as found kept under a backup's name that no one had taken; the file the
// links name keeps its bytes and rights, and every name planted holds what
// was put there.
TEST_F(RepairRunFilesTest, NamesSomeoneElseTookAreNeverWrittenThroughWaitedOnOrRemoved)
{
    const QString victim = m_dir.path() + QStringLiteral("/victim");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("victim\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const Planting plantings[] = {
        {"a link to a file elsewhere",
         [&](const QString &n) { return ::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(n).constData()) == 0; },
         [&](const QString &n) { return QFileInfo(n).isSymLink() && QFileInfo(n).symLinkTarget() == victim; }},
        {"a FIFO", [](const QString &n) { return ::mkfifo(QFile::encodeName(n).constData(), 0666) == 0; },
         [](const QString &n) { return S_ISFIFO(modeOf(n)); }},
        {"a folder", [](const QString &n) { return QDir().mkdir(n); },
         [](const QString &n) { return S_ISDIR(modeOf(n)) && QDir(n).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }},
    };
    const struct {
        const char *when;
        const char *place;
    } moments[] = {{"once its work files are there", "repair work copy reserved"},
                   {"before the run has made any file", "repair stations held"}};
    for (const auto &moment : moments) {
        const int at = firstPlaceNamed(QStringLiteral("repair"), shop(QStringLiteral("probe-%1").arg(QLatin1String(moment.place).left(13))),
                                       {}, QLatin1String(moment.place));
        ASSERT_GT(at, 0) << moment.place;
        for (const Planting &p : plantings) {
            SCOPED_TRACE(std::string(p.what) + ", " + moment.when);
            const QString folder = shop(QStringLiteral("shop-%1-%2").arg(at).arg(QString::fromLatin1(p.what).section(QLatin1Char(' '), 1, 1)));
            const QString data = folder + QStringLiteral("data/"), file = data + QStringLiteral("hvdata.mdb");
            const QByteArray found = bytesOf(file);
            StoppedChild repair(QStringLiteral("repair"), folder, {}, at);
            ASSERT_TRUE(repair.stopped()) << repair.output().toStdString();
            QString stem = data + repair_files::stationRepairPrefix(file) + QString::number(repair.pid()) + QStringLiteral("-00001");
            QStringList names{stem + QStringLiteral(".work"), stem + QStringLiteral(".bak")};
            if (QLatin1String(moment.place) == QLatin1String("repair work copy reserved")) {
                const QStringList work = QDir(data).entryList({QStringLiteral("hvdata.*.work"), QStringLiteral("hvdata.*.tmp")},
                                                              QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
                ASSERT_EQ(work.size(), 1) << work.join(',').toStdString();
                // The work copy and the engine's journal of it stand in a
                // folder no one else may write: no name of theirs can be taken.
                const mode_t mode = modeOf(data + work.first());
                EXPECT_TRUE(S_ISDIR(mode) && (mode & 0077) == 0) << work.first().toStdString();
                stem = data + work.first().section(QLatin1Char('.'), 0, -2);
                names = QStringList{stem + QStringLiteral(".part"), stem + QStringLiteral(".bak"), stem + QStringLiteral(".bak-wal"),
                                    stem + QStringLiteral(".bak-journal")};
            }
            for (const QString &n : names)
                ASSERT_TRUE(p.plant(n)) << n.toStdString();

            const ChildEnd end = repair.resume(120000);
            const QString told = said(end);
            EXPECT_TRUE(end.finished()) << told.toStdString();
            EXPECT_TRUE(told.startsWith(QStringLiteral("Data files repaired, but some records could not be read and were not recovered. "
                                                       "The file as it was before the repair is kept as %1")
                                            .arg(data)))
                << told.toStdString();
            EXPECT_EQ(bytesOf(victim), QByteArray("victim\n"));
            EXPECT_EQ(modeOf(victim) & 07777, mode_t(0600));
            for (const QString &n : names)
                EXPECT_TRUE(p.intact(n)) << n.toStdString() << " is not as it was planted";
            EXPECT_EQ(rowsIn(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            QStringList left = besideTheFile(folder);
            for (const QString &n : names)
                left.removeAll(QFileInfo(n).fileName());
            ASSERT_EQ(left.size(), 1) << left.join(',').toStdString();
            EXPECT_TRUE(left.first().endsWith(QLatin1String(".bak")) && S_ISREG(modeOf(data + left.first())));
            EXPECT_TRUE(bytesOf(data + left.first()) == found) << "the file as found is kept";
        }
    }
}

// What another user puts under the name of the repair's work folder once
// they have renamed the folder away (the name is known: the station and
// the process): a link to a private folder of the victim's, holding files
// of the names a run uses in its folder; a FIFO; a file.
struct WorkFolderTaking {
    const char *what;
    const char *told; // what the run says stands there, %1 the victim's folder
    std::function<bool(const QString &name, const QString &victim)> plant;
    std::function<bool(const QString &name, const QString &victim)> intact;
};

// A repair of a damaged shop is stopped at three moments: its work folder
// just made (its work copy in it), the backup written in that folder but
// not yet given its name beside the file, and the result written into the
// file. Each time its folder is renamed away within the data folder and a
// link to the victim's private folder, a FIFO or a file put under its name.
// The run works on only through the folder it made: at the first two
// moments it stops, saying what stands under the folder's name, the file
// as found and no copy of it kept; at the last it has nothing left to do
// but clear its folder, and the file is repaired. Every time, no file of
// the victim's is opened, written or removed (their bytes and rights, and
// no file of the engine's made beside them), what was put under the name
// is as it was put there, the run's own files are gone from the folder it
// made, wherever that now is, and the run neither waits nor hangs.
TEST_F(RepairRunFilesTest, AWorkFolderTakenFromUnderItsNameStopsTheRunAndNothingElseIsReached)
{
    // In the order a folder's names are listed.
    const QStringList privateNames{QStringLiteral("backup"), QStringLiteral("copy"), QStringLiteral("copy-journal"),
                                   QStringLiteral("copy-wal"), QStringLiteral("restore")};
    const WorkFolderTaking takings[] = {
        {"a link to the victim's private folder", "a symbolic link to '%1' stands there now",
         [](const QString &n, const QString &victim) { return dk::test::plantLink(n, victim); },
         [](const QString &n, const QString &victim) { return QFileInfo(n).isSymLink() && QFileInfo(n).symLinkTarget() == victim; }},
        {"a FIFO", "a FIFO (named pipe) stands there now", [](const QString &n, const QString &) { return dk::test::plantFifo(n); },
         [](const QString &n, const QString &) { return S_ISFIFO(modeOf(n)); }},
        {"a file", "a file stands there now",
         [](const QString &n, const QString &) {
             QFile f(n);
             return f.open(QIODevice::WriteOnly) && f.write("theirs\n") == 7;
         },
         [](const QString &n, const QString &) { return S_ISREG(modeOf(n)) && bytesOf(n) == QByteArray("theirs\n"); }},
    };
    const struct {
        const char *place;
        bool stops; // the run stops there, else it has written its result
    } moments[] = {{"repair work copy reserved", true}, {"repair copy written", true}, {"repair result written", false}};
    int round = 0;
    for (const auto &moment : moments) {
        const int at = firstPlaceNamed(QStringLiteral("repair"), shop(QStringLiteral("probe-%1").arg(++round)), {}, QLatin1String(moment.place));
        ASSERT_GT(at, 0) << moment.place;
        for (const WorkFolderTaking &t : takings) {
            SCOPED_TRACE(std::string(t.what) + ", at " + moment.place);
            const QString victim = m_dir.path() + QStringLiteral("/victim-%1").arg(++round);
            ASSERT_TRUE(QDir().mkdir(victim) && ::chmod(QFile::encodeName(victim).constData(), 0700) == 0);
            std::vector<std::unique_ptr<dk::test::VictimFile>> privateFiles;
            for (const QString &n : privateNames)
                privateFiles.push_back(std::make_unique<dk::test::VictimFile>(victim + QLatin1Char('/') + n));
            const QString folder = shop(QStringLiteral("taken-%1").arg(round));
            const QString data = folder + QStringLiteral("data/"), file = data + QStringLiteral("hvdata.mdb");
            const QByteArray found = bytesOf(file);

            StoppedChild repair(QStringLiteral("repair"), folder, {}, at);
            ASSERT_TRUE(repair.stopped()) << repair.output().toStdString();
            const QStringList work = QDir(data).entryList({QStringLiteral("hvdata.*.work")}, QDir::Dirs | QDir::NoDotAndDotDot);
            ASSERT_EQ(work.size(), 1) << work.join(',').toStdString();
            const QString name = data + work.first(), away = data + QStringLiteral("moved-away");
            ASSERT_TRUE(QFile::rename(name, away));
            ASSERT_TRUE(t.plant(name, victim));
            const ChildEnd end = resumeWatching(repair, name);
            const QString told = said(end);
            EXPECT_TRUE(end.finished()) << told.toStdString();
            if (moment.stops) {
                EXPECT_EQ(told.toStdString(),
                          QStringLiteral("Error while attempting to repair file %1:\n\n(3043) The repair stopped: the work folder it made, %2, "
                                         "was taken from under its name (%3); the repair opened, wrote and removed nothing there. "
                                         "Nothing was changed; the file is left as it is.")
                              .arg(file, name, QString::fromLatin1(t.told).replace(QLatin1String("%1"), victim))
                              .toStdString());
                EXPECT_TRUE(bytesOf(file) == found) << "the file was changed";
                EXPECT_EQ(besideTheFile(folder).join(',').toStdString(), QFileInfo(name).fileName().toStdString()) << "a copy of the file was kept";
            } else {
                EXPECT_TRUE(told.startsWith(QStringLiteral("Data files repaired, but some records could not be read"))) << told.toStdString();
                EXPECT_EQ(rowsIn(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            }
            for (const auto &f : privateFiles)
                EXPECT_TRUE(f->untouched()) << f->path().toStdString();
            EXPECT_EQ(QDir(victim).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).join(',').toStdString(),
                      privateNames.join(',').toStdString())
                << "files were made or removed in the victim's folder";
            EXPECT_TRUE(t.intact(name, victim)) << "what was put under the folder's name is not as it was put there";
            EXPECT_EQ(QDir(away).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).join(',').toStdString(), "")
                << "the run left its files in the folder it made";
        }
    }
}

// Someone puts a FIFO under the name of the file's rollback journal, or
// under the file's own name (the file moved away), after the run looked at
// those names: once the run holds the stations' lock, and again once its
// work folder is made. The run opens the journal to see whether a write
// was cut short, reads the file's first bytes, holds the file open and has
// the engine open it with its journal: none of these opens waits on the
// FIFO. The run ends by itself, saying what stands there; the FIFO is as
// it was put there, the file (or the one moved away) as found, no copy of
// it kept, and the stations' lock is free for the next station.
TEST_F(RepairRunFilesTest, NoOpenOfTheFileOrItsJournalWaitsOnAFifoPutThereAfterTheLook)
{
    const struct {
        const char *place;
        const char *name; // what the file's name takes, "" for the file's own
        const char *told; // %1 the file
    } cases[] = {
        {"repair stations held", "-journal",
         "(3000) The database file %1 cannot be opened: '%1-journal' is a FIFO (named pipe), not a file of the program's; the database "
         "engine keeps the file's rollback journal under that name. Have it removed, then try again. Nothing was changed; the file is "
         "left as it is."},
        {"repair work copy reserved", "-journal",
         "(3000) The database file %1 cannot be opened: '%1-journal' is a FIFO (named pipe), not a file of the program's; the database "
         "engine keeps the file's rollback journal under that name. Have it removed, then try again. Nothing was changed; the file is "
         "left as it is."},
        {"repair stations held", "",
         "(3343) The file %1 is not a database: it is a FIFO (named pipe). There is nothing in it to repair; it is left as it is."},
        {"repair work copy reserved", "",
         "(3000) The database file %1 cannot be opened: '%1' is a FIFO (named pipe), not a file of the program's. Nothing was changed; "
         "the file is left as it is."},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(*c.name ? c.name : "the file") + ", at " + c.place);
        const int at = firstPlaceNamed(QStringLiteral("repair"), shop(QStringLiteral("fifo-probe-%1").arg(++round)), {}, QLatin1String(c.place));
        ASSERT_GT(at, 0) << c.place;
        const QString folder = shop(QStringLiteral("fifo-%1").arg(round));
        const QString data = folder + QStringLiteral("data/"), file = data + QStringLiteral("hvdata.mdb");
        const QString fifo = file + QLatin1String(c.name), moved = folder + QStringLiteral("moved-away.mdb");
        const QByteArray found = bytesOf(file);

        StoppedChild repair(QStringLiteral("repair"), folder, {}, at);
        ASSERT_TRUE(repair.stopped()) << repair.output().toStdString();
        if (fifo == file) {
            ASSERT_TRUE(QFile::rename(file, moved));
        }
        ASSERT_TRUE(dk::test::plantFifo(fifo));
        const ChildEnd end = resumeWatching(repair, fifo);
        const QString told = said(end);
        EXPECT_TRUE(end.finished()) << told.toStdString();
        EXPECT_EQ(told.toStdString(),
                  (QStringLiteral("Error while attempting to repair file %1:\n\n").arg(file) + QString::fromLatin1(c.told).arg(file)).toStdString());
        EXPECT_TRUE(S_ISFIFO(modeOf(fifo))) << "the FIFO was removed";
        EXPECT_TRUE(bytesOf(fifo == file ? moved : file) == found) << "the file was changed";
        QStringList left = besideTheFile(folder);
        left.removeAll(QFileInfo(fifo).fileName());
        EXPECT_EQ(left.join(',').toStdString(), "") << "the run left files beside the file";
        repair_files::StationsOut next;
        EXPECT_TRUE(next.acquire(file)) << "the stations' lock was not let go";
    }
}

// The folder's write to the disk after the backup took its name fails, as
// a failing disk fails it: the run cannot count on the backup's name, and
// tells no success. The file is as found, and the run's backup, of a file it
// never changed, is gone.
TEST_F(RepairRunFilesTest, ABackupWhoseNameIsNotOnTheDiskIsNoSuccess)
{
    const QString folder = shop(QStringLiteral("sync"));
    const QString file = folder + QStringLiteral("data/hvdata.mdb");
    const QByteArray found = bytesOf(file);
    QProcessEnvironment failing;
    failing.insert(QStringLiteral("DRAVICK_FAIL_SYNC"), QStringLiteral(".bak"));
    const ChildEnd end = runChild(QStringLiteral("repair"), folder, {}, {}, failing);
    const QString told = said(end);
    EXPECT_TRUE(end.finished()) << told.toStdString();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Error while attempting to repair file %1:\n\n(3043) The backup copy of %1 could not be "
                                               "given its name beside it: the folder %2 could not be written to the disk after ")
                                    .arg(file, folder + QStringLiteral("data"))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Nothing was changed; the file is left as it is."))) << told.toStdString();
    EXPECT_TRUE(bytesOf(file) == found);
    EXPECT_EQ(besideTheFile(folder), QStringList());
}

// A file whose header is written over is the one kind whose place the
// result takes, in a rename. The write of the result to the disk fails
// before that rename: the file was never touched, and is left as found,
// the very file (its inode), no copy of it kept. The folder's write fails
// after the rename: the file as found is put back and said to be, its copy
// kept beside it.
TEST_F(RepairRunFilesTest, AResultThatCannotTakeTheFilesPlaceLeavesTheFileAsFound)
{
    const struct {
        const char *failing;
        const char *left;
        bool copyKept;
    } cases[] = {{"/copy", "Nothing was changed; the file is left as it is.", false},
                 {"/hvdata.mdb", "The file was put back as the repair found it; a copy of it as found, with its logs, is kept as ", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failing);
        const QString folder = freshShop(m_dir.path(), QStringLiteral("header%1").arg(c.copyKept), Mode::StandAlone);
        const QString file = folder + QStringLiteral("data/hvdata.mdb");
        db::Database::open(file)->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        for (const char *log : {"-wal", "-shm"})
            QFile::remove(file + QLatin1String(log));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, '\x5a'));
        }
        const QByteArray found = bytesOf(file);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
        QProcessEnvironment failing;
        failing.insert(QStringLiteral("DRAVICK_FAIL_SYNC"), QLatin1String(c.failing));
        const ChildEnd end = runChild(QStringLiteral("repair"), folder, {}, {}, failing);
        const QString told = said(end);
        EXPECT_TRUE(end.finished()) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Error while attempting to repair file %1:\n\n(").arg(file))) << told.toStdString();
        EXPECT_TRUE(told.contains(QLatin1String(c.left))) << told.toStdString();
        EXPECT_TRUE(bytesOf(file) == found);
        const QStringList left = besideTheFile(folder);
        if (c.copyKept) {
            ASSERT_EQ(left.size(), 1) << left.join(',').toStdString();
            EXPECT_TRUE(bytesOf(folder + QStringLiteral("data/") + left.first()) == found);
        } else {
            EXPECT_EQ(left, QStringList());
            struct stat after {};
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file was put back rather than left";
        }
    }
}

// shop.db and shop.mdb in one folder: a repair of shop.db is killed once
// its backup has its name, and shop.mdb, its header written over, is the
// file a station starts on. Start-up's clean-up of shop.mdb's runs takes
// none of shop.db's for its own: shop.mdb is left as it is, and shop.db's
// files are as its run left them; shop.db's own clean-up then clears them,
// shop.db as found (the run never changed it).
TEST_F(RepairRunFilesTest, TheRunsOfAnotherFileOfTheFolderAreThatFilesAlone)
{
    const auto prepare = [&](const QString &name) {
        const QString folder = freshShop(m_dir.path(), name, Mode::StandAlone);
        const QString data = folder + QStringLiteral("data/");
        {
            auto db = db::Database::open(data + QStringLiteral("hvdata.mdb"));
            db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        EXPECT_TRUE(QFile::copy(data + QStringLiteral("hvdata.mdb"), data + QStringLiteral("hvdata.db")));
        breakARule(data + QStringLiteral("hvdata.db"));
        return folder;
    };
    const QString probe = prepare(QStringLiteral("probe"));
    const int at = firstPlaceNamed(QStringLiteral("repair"), probe, {probe + QStringLiteral("data/hvdata.db")},
                                   QStringLiteral("repair file renamed"));
    ASSERT_GT(at, 0);
    const QString folder = prepare(QStringLiteral("two"));
    const QString data = folder + QStringLiteral("data/");
    const QString mdb = data + QStringLiteral("hvdata.mdb"), other = data + QStringLiteral("hvdata.db");
    const QByteArray otherFound = bytesOf(other);
    const ChildEnd killed = runChild(QStringLiteral("repair"), folder, {other}, Kill::at(at));
    ASSERT_TRUE(killed.killed) << killed.output.toStdString();
    {
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(100, '\x5a'));
    }
    for (const char *log : {"-wal", "-shm"})
        QFile::remove(mdb + QLatin1String(log));
    const QByteArray mdbFound = bytesOf(mdb);
    const auto otherRun = [&] {
        QMap<QString, QByteArray> files;
        for (const QString &n : QDir(data).entryList({QStringLiteral("hvdata.db.*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            files[n] = bytesOf(data + n);
        return files;
    };
    const auto runLeft = otherRun();
    ASSERT_FALSE(runLeft.isEmpty()) << "the killed run left nothing";

    cleanLeftoverRepairFiles(mdb);
    EXPECT_TRUE(bytesOf(mdb) == mdbFound) << "shop.mdb was changed from shop.db's run";
    EXPECT_EQ(otherRun(), runLeft) << "shop.db's run was touched";

    cleanLeftoverRepairFiles(other);
    EXPECT_TRUE(bytesOf(other) == otherFound);
    EXPECT_TRUE(otherRun().isEmpty()) << QStringList(otherRun().keys()).join(',').toStdString();
}

} // namespace
