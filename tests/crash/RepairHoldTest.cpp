// A repair holds the database file against every other writer, whatever
// path or link the writer came by and whichever program it is, from before
// it reads the file until its result is in the file, and writes that result
// into the file itself: a line anyone was told was saved is in the result
// or waited and went into the repaired file, or the repair was refused and
// the line is in the file as it was.
#include "CrashHarness.h"
#include "StoppedChild.h"

#include "platform/db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace dk;
using namespace dk::test::crash;

namespace {

// What the repair said: its output once its count was armed.
QString said(const ChildEnd &end)
{
    const QString out = end.told();
    const qsizetype armed = out.indexOf(QLatin1String("armed\n"));
    return (armed < 0 ? out : out.mid(armed + 6)).trimmed();
}

ino_t inodeOf(const QString &file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

int linesIn(const QString &file)
{
    return rowsIn(file, QStringLiteral("SELECT count(*) FROM LINES")).value(0).toInt();
}

// Another program that writes to the file: the engine's own shell, given a
// script on its standard input.
class OtherProgram {
public:
    OtherProgram(const QString &file, const QString &script)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
        m_process.waitForStarted();
        m_process.write(script.toUtf8());
        while (m_process.bytesToWrite() > 0 && m_process.waitForBytesWritten(10000)) {
        }
        m_process.closeWriteChannel();
    }
    ~OtherProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    // Waits for its end; its exit code (-1 when it did not end).
    int end()
    {
        if (!m_process.waitForFinished(60000))
            return -1;
        m_output = m_process.readAll();
        return m_process.exitCode();
    }
    QByteArray output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Waits until a file is there (the other program's sign that it holds the
// file); false after a minute.
bool waitForFile(const QString &file)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(file) && timer.elapsed() < 60000)
        QThread::msleep(20);
    return QFileInfo::exists(file);
}

class RepairHoldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"), {QStringLiteral("-version")}), 0) << "the engine's shell is needed";
        m_folder = freshShop(m_dir.path(), QStringLiteral("shop"), Mode::StandAlone);
        auto db = db::Database::open(file());
        db->exec(QStringLiteral("CREATE TABLE LINES (N INTEGER)"));
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QString file() const { return m_folder + QStringLiteral("data/hvdata.mdb"); }
    // Lines saved by a station, one transaction each, as a station saves them.
    static void save(db::Database &station, int first, int count)
    {
        for (int n = first; n < first + count; ++n)
            station.insert(QStringLiteral("LINES"), {QStringLiteral("N")}, {n});
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

// The file lies in a folder of its own; the data folder and a second
// station's folder each reach it through a link. A second station that
// opened it through its link and saved lines keeps the repair out; one that
// comes while the repair holds the file (its work files made, or its result
// being written) is told the file is in use and saves nothing; after the
// repair it saves into the repaired file, which is still the file both links
// name. The repair leaves no lock file beside either link.
TEST_F(RepairHoldTest, AStationThroughAnotherLinkIsHeldOutAndItsLinesStay)
{
    const QString store = m_folder + QStringLiteral("store/"), station2 = m_folder + QStringLiteral("station2/");
    ASSERT_TRUE(QDir().mkpath(store) && QDir().mkpath(station2));
    ASSERT_TRUE(QFile::rename(file(), store + QStringLiteral("hvdata.mdb")));
    QFile::remove(m_folder + QStringLiteral("data/hvdata.ldb"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../store/hvdata.mdb"), file()));
    ASSERT_TRUE(QFile::link(QStringLiteral("../store/hvdata.mdb"), station2 + QStringLiteral("hvdata.mdb")));
    const QString second = station2 + QStringLiteral("hvdata.mdb");
    const ino_t inode = inodeOf(store + QStringLiteral("hvdata.mdb"));

    {
        auto station = db::Database::open(second);
        save(*station, 1, 5);
        const ChildEnd refused = runChild(QStringLiteral("repair"), m_folder, {file()});
        EXPECT_TRUE(refused.told().contains(QStringLiteral("another station has it open"))) << refused.told().toStdString();
        save(*station, 6, 5);
    }
    EXPECT_EQ(linesIn(file()), 10);

    const QString probe = freshShop(m_dir.path(), QStringLiteral("probe"), Mode::StandAlone);
    int saved = 10;
    for (const char *place : {"repair work copy reserved", "repair result pages written"}) {
        SCOPED_TRACE(place);
        const int at = firstPlaceNamed(QStringLiteral("repair"), probe, {}, QLatin1String(place));
        ASSERT_GT(at, 0);
        StoppedChild repair(QStringLiteral("repair"), m_folder, {file()}, at);
        ASSERT_TRUE(repair.stopped()) << repair.output().toStdString();
        try {
            auto station = db::Database::open(second);
            save(*station, 100, 5);
            ADD_FAILURE() << "a second station opened the file the repair holds";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.number(), db::err::OpenedExclusively) << e.description().toStdString();
        }
        const ChildEnd end = repair.resume();
        EXPECT_TRUE(end.told().contains(QStringLiteral("successfully repaired"))) << end.told().toStdString();
        {
            auto station = db::Database::open(second);
            save(*station, saved + 1, 5);
            saved += 5;
        }
        EXPECT_EQ(linesIn(file()), saved);
        EXPECT_EQ(rowsIn(file(), QStringLiteral("SELECT count(*) FROM LINES WHERE N >= 100")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(inodeOf(store + QStringLiteral("hvdata.mdb")), inode) << "the file is still the file";
        EXPECT_EQ(rowsIn(file(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    }
    EXPECT_FALSE(QFileInfo::exists(m_folder + QStringLiteral("data/hvdata.ldb")));
    EXPECT_FALSE(QFileInfo::exists(station2 + QStringLiteral("hvdata.ldb")));
    EXPECT_TRUE(QFileInfo(file()).isSymLink() && QFileInfo(second).isSymLink());
}

// Another program writes to the sound file, in WAL mode and in rollback
// mode: it holds its write transaction, seven lines in it, when the repair
// starts. The repair waits for it as a station waits: when the program
// commits within the wait, the repair goes on with its seven lines (in WAL
// mode they are in the program's log, which the repair folds into the file
// and keeps, with the file as found), and the three it writes next wait for
// the repair and go into the repaired file;
// when it holds on past the wait, the repair is refused as for a file in
// use, the program's journal or log is left as it is, and its lines commit
// into the file. Either way the file ends with all ten lines, whole.
TEST_F(RepairHoldTest, AnotherProgramsWriteIsWaitedForAndNoLineOfItIsLost)
{
    const struct {
        const char *journal;
        int holdSeconds;
        bool repaired;
    } cases[] = {{"wal", 2, true}, {"delete", 2, true}, {"wal", 14, false}, {"delete", 14, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.journal) + (c.repaired ? ", commits within the wait" : ", holds past the wait"));
        m_folder = freshShop(m_dir.path(), QStringLiteral("shop-%1-%2").arg(QLatin1String(c.journal)).arg(c.holdSeconds), Mode::StandAlone);
        {
            auto db = db::Database::open(file(), db::Database::Mode::Private, db::Database::Journal::AsItIs);
            db->scalar(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(c.journal)));
            db->exec(QStringLiteral("CREATE TABLE LINES (N INTEGER)"));
        }
        const QString begun = m_folder + QStringLiteral("begun");
        OtherProgram other(file(), QStringLiteral(".timeout 60000\n"
                                                  "BEGIN IMMEDIATE;\n"
                                                  "INSERT INTO LINES VALUES (1), (2), (3), (4), (5), (6), (7);\n"
                                                  ".shell touch '%1'\n"
                                                  ".shell sleep %2\n"
                                                  "COMMIT;\n"
                                                  "INSERT INTO LINES VALUES (8);\n"
                                                  "INSERT INTO LINES VALUES (9);\n"
                                                  "INSERT INTO LINES VALUES (10);\n")
                                       .arg(begun)
                                       .arg(c.holdSeconds));
        ASSERT_TRUE(waitForFile(begun));
        const ChildEnd repair = runChild(QStringLiteral("repair"), m_folder);
        if (c.repaired) {
            const bool wal = QLatin1String(c.journal) == QLatin1String("wal");
            EXPECT_TRUE(said(repair).startsWith(wal ? QStringLiteral("Data files repaired; no record was found missing, but the file as it "
                                                                     "was before the repair is kept as ")
                                                    : QStringLiteral("Data files successfully repaired.")))
                << repair.told().toStdString();
            EXPECT_EQ(said(repair).contains(QStringLiteral("The file's log held changes that were not yet written into the file")), wal)
                << repair.told().toStdString();
        } else {
            EXPECT_TRUE(repair.told().contains(QStringLiteral("file already in use"))) << repair.told().toStdString();
            const QString log = file() + (QLatin1String(c.journal) == QLatin1String("wal") ? QStringLiteral("-wal") : QStringLiteral("-journal"));
            EXPECT_TRUE(QFileInfo::exists(log)) << "the program's own log is left to it";
        }
        ASSERT_EQ(other.end(), 0) << other.output().toStdString();
        // The file keeps its journal: its header says WAL (2) or rollback (1).
        QFile header(file());
        ASSERT_TRUE(header.open(QIODevice::ReadOnly));
        EXPECT_EQ(int(header.read(20).at(18)), QLatin1String(c.journal) == QLatin1String("wal") ? 2 : 1);
        header.close();
        EXPECT_EQ(rowsIn(file(), QStringLiteral("SELECT group_concat(N) FROM (SELECT N FROM LINES ORDER BY N)")),
                  QStringList{QStringLiteral("1,2,3,4,5,6,7,8,9,10")});
        EXPECT_EQ(rowsIn(file(), QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    }
}

// Another program reads the damaged file in rollback mode, its read
// transaction open past the repair's wait: the repair builds its copy
// (readers go on), then cannot write it into the file while the program
// reads. It says so in its true words, in the frame of every failure; the
// file is as found, and the copy of it the repair took for what it found
// goes with the run, since the run changed nothing.
TEST_F(RepairHoldTest, AReaderInRollbackModeRefusesTheWriteInItsTrueWordsAndNoCopyIsKept)
{
    m_folder = freshShop(m_dir.path(), QStringLiteral("reader"), Mode::StandAlone);
    {
        auto db = db::Database::open(file(), db::Database::Mode::Private, db::Database::Journal::AsItIs);
        db->scalar(QStringLiteral("PRAGMA journal_mode = DELETE"));
        db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->exec(QStringLiteral("UPDATE JOB SET ELAPSED = '' WHERE ID = (SELECT MIN(ID) FROM JOB)"));
    }
    QFile::remove(m_folder + QStringLiteral("data/hvdata.ldb"));
    QFile f(file());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray found = f.readAll();
    f.close();
    const QString begun = m_folder + QStringLiteral("begun");
    OtherProgram reader(file(), QStringLiteral(".timeout 60000\n"
                                               "BEGIN;\n"
                                               "SELECT count(*) FROM JOB;\n"
                                               ".shell touch '%1'\n"
                                               ".shell sleep 40\n"
                                               "COMMIT;\n")
                                    .arg(begun));
    ASSERT_TRUE(waitForFile(begun));
    const ChildEnd repair = runChild(QStringLiteral("repair"), m_folder);
    EXPECT_EQ(said(repair).toStdString(),
              QStringLiteral("Error while attempting to repair file %1:\n\n(3260) The database file %1 is in use by another program, "
                             "which is reading it: the repaired copy could not be written into it while it reads. Nothing was "
                             "changed; the file is left as it is.")
                  .arg(file())
                  .toStdString());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == found) << "the file as found";
    QStringList left = QDir(m_folder + QStringLiteral("data")).entryList({QStringLiteral("hvdata.*")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const char *own : {"hvdata.mdb", "hvdata.ldb"})
        left.removeAll(QLatin1String(own));
    EXPECT_EQ(left.join(',').toStdString(), "") << "no copy of the file is kept";
}

} // namespace
