// Two stations of one host name (two containers, two machines cloned from
// one image), each in a space of process numbers of its own: a number
// tells neither which station's run a file is nor whether that run is
// over. Station B is the test's child (or the test itself), station A is a
// child in a process-number space of its own (made by the system's
// `unshare`), which has the host name of the test's. A's start, refused or
// ended, removes no file of B's runs.
#include "CrashHarness.h"
#include "StoppedChild.h"

#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace dk;
using namespace dk::test::crash;

namespace {

// How station A's start is run in its space of process numbers: as its
// second process (the first, the shell, waits for it), or under the number
// given, the one before it handed out first.
QString startScript(qint64 number)
{
    if (number <= 0)
        return QStringLiteral("\"$@\"; exit $?");
    return QStringLiteral("echo %1 > /proc/sys/kernel/ns_last_pid || exit 87; \"$@\" & echo \"station A runs as process $!\"; wait $!")
        .arg(number - 1);
}

// Station A's start on the shop: its exit code and output (ran false when
// the system would not run it as asked).
struct StartOfA {
    bool ran = false;
    int exitCode = -1;
    QString output;
};
StartOfA startOfA(const QString &folder, qint64 number = 0)
{
    QProcess p;
    p.setProcessEnvironment(childEnvironment(folder));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("sh"),
                                        QStringLiteral("-c"), startScript(number), QStringLiteral("sh"), QStringLiteral(DK_CRASH_CHILD),
                                        QStringLiteral("start"), folder});
    StartOfA out;
    if (!p.waitForStarted(10000))
        return out;
    if (!p.waitForFinished(300000))
        p.kill();
    p.waitForFinished();
    out.output = QString::fromLocal8Bit(p.readAll());
    out.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    out.ran = out.exitCode != 87 && !out.output.startsWith(QLatin1String("unshare:"));
    return out;
}

// Why no process-number space can be made here; "" when one can.
QString whyNoSpaceOfItsOwn()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc"), QStringLiteral("true")});
    if (!p.waitForStarted(10000))
        return QStringLiteral("the system's unshare program is not there");
    p.waitForFinished(60000);
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    return QStringLiteral("the system lets no process-number space be made (%1)").arg(QString::fromLocal8Bit(p.readAll()).trimmed());
}

// The shop's file and everything named after it in the data folder (the
// stations' lock, the files of runs, their folders' files too): names and
// bytes.
QMap<QString, QByteArray> dataFolder(const QString &folder)
{
    QMap<QString, QByteArray> out;
    const QString data = folder + QStringLiteral("data/");
    QDirIterator it(data, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (!p.mid(data.size()).startsWith(QLatin1String("hvdata.")))
            continue;
        QFile f(p);
        out.insert(p.mid(data.size()), it.fileInfo().isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(folder)"));
    }
    return out;
}

// What the repair said: its output once its count was armed.
QString said(const ChildEnd &end)
{
    const QString out = QString::fromLocal8Bit(end.output);
    const qsizetype armed = out.indexOf(QLatin1String("armed\n"));
    return (armed < 0 ? out : out.mid(armed + 6)).trimmed();
}

class StationsOfOneNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = whyNoSpaceOfItsOwn(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    QTemporaryDir m_dir;
};

} // namespace

// Station B's Repair Data File holds the shop's file and its work folder
// (its work copy in it). Station A starts on the file: its start is refused,
// the file in use by another station, whether B's process number means
// nothing in A's space or A runs under that very number. The refused start
// removes nothing: every file and folder in the data folder is as it was,
// and B's repair goes on to its end, the file repaired, no run's file left.
TEST_F(StationsOfOneNameTest, ARefusedStartRemovesNothingOfAnotherStationsRepair)
{
    const QString probe = freshShop(m_dir.path(), QStringLiteral("probe"), Mode::StandAlone);
    const int at = firstPlaceNamed(QStringLiteral("repair"), probe, {}, QStringLiteral("repair work copy reserved"));
    ASSERT_GT(at, 0);
    for (const bool sameNumber : {false, true}) {
        SCOPED_TRACE(sameNumber ? "A runs under B's process number" : "B's process number is no process in A's space");
        const QString folder = freshShop(m_dir.path(), sameNumber ? QStringLiteral("same") : QStringLiteral("unseen"), Mode::StandAlone);
        const QString file = folder + QStringLiteral("data/hvdata.mdb");
        StoppedChild repairOfB(QStringLiteral("repair"), folder, {}, at);
        ASSERT_TRUE(repairOfB.stopped()) << repairOfB.output().toStdString();
        const QMap<QString, QByteArray> before = dataFolder(folder);
        ASSERT_TRUE(std::any_of(before.keyBegin(), before.keyEnd(), [](const QString &n) { return n.endsWith(QLatin1String(".work/copy")); }))
            << QStringList(before.keys()).join(',').toStdString();

        const StartOfA a = startOfA(folder, sameNumber ? repairOfB.pid() : 0);
        if (!a.ran) {
            repairOfB.resume();
            GTEST_SKIP() << "station A could not be run as asked: " << a.output.toStdString();
        }
        if (sameNumber) {
            EXPECT_TRUE(a.output.contains(QStringLiteral("station A runs as process %1\n").arg(repairOfB.pid()))) << a.output.toStdString();
        }
        EXPECT_TRUE(a.output.contains(QStringLiteral("The database file %1 is in use by another station").arg(file))) << a.output.toStdString();
        EXPECT_TRUE(dataFolder(folder) == before) << "the refused start changed the files of the shop's file: "
                                                   << QStringList(dataFolder(folder).keys()).join(',').toStdString();

        const ChildEnd end = repairOfB.resume();
        EXPECT_TRUE(end.finished()) << said(end).toStdString();
        EXPECT_EQ(said(end).toStdString(), "Data files successfully repaired.");
        EXPECT_EQ(rowsIn(file, QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
        QStringList left = QDir(folder + QStringLiteral("data")).entryList({QStringLiteral("hvdata.mdb.*")}, QDir::Files | QDir::Dirs);
        EXPECT_EQ(left.join(',').toStdString(), "") << "no file of the run is left";
    }
}

// Station B (the test) runs on the shop with a report database of its
// own open. Station A starts and ends: with B still on the file, what A
// finds of this host name's report databases may be a live station's,
// whatever the process number in its name, and it stays.
TEST_F(StationsOfOneNameTest, AStationEndingLeavesAnotherStationsReportDatabase)
{
    const QString folder = freshShop(m_dir.path(), QStringLiteral("report"), Mode::StandAlone);
    const QString data = folder + QStringLiteral("data/");
    auto stationB = db::Database::open(data + QStringLiteral("hvdata.mdb"));
    state().dataDir = data;
    state().dbPath = data + QStringLiteral("hvdata.mdb");
    QString report;
    ASSERT_TRUE(createTempDatabase(QStringLiteral("~~"), &report).ok());
    {
        auto open = db::Database::open(report, db::Database::Mode::Private);
        open->exec(QStringLiteral("CREATE TABLE SUMCOST (JOB TEXT)"));
    }

    const StartOfA a = startOfA(folder);
    ASSERT_TRUE(a.ran) << a.output.toStdString();
    EXPECT_EQ(a.exitCode, 0) << a.output.toStdString();
    EXPECT_TRUE(QFileInfo::exists(report)) << "station A removed station B's report database";
    EXPECT_EQ(db::Database::open(report, db::Database::Mode::Private)->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'SUMCOST'")).toInt(), 1);

    deleteTempDatabase(report);
    stationB.reset();
    state() = ProgramState{};
}
