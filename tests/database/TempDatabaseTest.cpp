// Private report databases: unique names across processes, links to the main
// tables and stored queries that survive reopening, and the clean-up rules.
#include "DatabaseFixture.h"

#include "PlantedFiles.h"

#include "database/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dk;
using namespace dk::db;

namespace {

// The fixture adds nothing to DatabaseTest; the name only groups the tests.
class TempDbTest : public test::DatabaseTest {};

// The path of a new temporary database, "" when none could be made.
QString newTempDatabase()
{
    // createTempDatabase's outcome is ignored: the path stays empty when no file could be made, as
    // DataFolderWithADotAndAMissingFolder shows, so callers test for "".
    QString path;
    // The "~~" prefix starts the file name; the tests below read the name's next eight characters
    // as the station's tag.
    createTempDatabase(QStringLiteral("~~"), &path);
    return path;
}

TEST_F(TempDbTest, LinksAndStoredQueriesReadTheMainTablesAfterReopening)
{
    // The doubled quote stores O'BRIEN, which must come back whole through a link and a stored
    // query.
    open()->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNO, QTY) VALUES ('00000001', 'O''BRIEN', 10), ('00000002', 'ACME', 5)"));
    TempReportDatabase temp;
    ASSERT_TRUE(temp.ensure());
    EXPECT_TRUE(QFileInfo(temp.path()).fileName().startsWith(QStringLiteral("~~")));
    EXPECT_TRUE(temp.path().endsWith(QStringLiteral(".mdb")));
    {
        // The inner scope closes this connection, so what the second open finds was kept in the
        // file.
        auto db = temp.open();
        attachTable(*db, QStringLiteral("JOBLOG"), QStringLiteral(";DATABASE=") + dbPath(), QStringLiteral("JOBLOG"));
        // Linking the same name twice leaves one link, as linkNames shows below.
        attachTable(*db, QStringLiteral("JOBLOG"), QStringLiteral(";DATABASE=") + dbPath(), QStringLiteral("JOBLOG")); // twice: one link
        attachTable(*db, QStringLiteral("Jobs2"), QStringLiteral(";DATABASE=") + dbPath(), QStringLiteral("JOBLOG"));
        // A link to a table the main file lacks is not made and throws nothing: NOPE is absent
        // below.
        attachTable(*db, QStringLiteral("NOPE"), QStringLiteral(";DATABASE=") + dbPath(), QStringLiteral("NOSUCHTABLE"));
        TableDef work;
        work.name = QStringLiteral("SUMCOST");
        work.fields = {FieldDef::text("JOB", 8), FieldDef::of("COST", FieldType::Double)};
        db->createTable(work);
        // COST is QTY * 2, 20 for 00000001 and 10 for 00000002, so BigJobs (COST > 12) yields only
        // O'BRIEN's job.
        db->exec(QStringLiteral("INSERT INTO SUMCOST SELECT JOB, QTY * 2 FROM JOBLOG"));
        db->defineQuery(QStringLiteral("BigJobs"), QStringLiteral("SELECT JOBLOG.JOB, ACCTNO, COST FROM JOBLOG JOIN SUMCOST ON SUMCOST.JOB = JOBLOG.JOB WHERE COST > 12"));
        EXPECT_EQ(db->linkNames(), QStringList({"JOBLOG", "Jobs2"}));
    }
    auto again = temp.open();
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT count(*) FROM Jobs2")).toInt(), 2);
    EXPECT_EQ(again->scalar(QStringLiteral("SELECT ACCTNO FROM BigJobs")).toString(), QStringLiteral("O'BRIEN"));
    // hasTable finds JOBLOG by the lower-case name.
    EXPECT_TRUE(again->hasTable(QStringLiteral("joblog")));
    EXPECT_FALSE(again->hasTable(QStringLiteral("NOPE")));
    EXPECT_EQ(again->tableDef(QStringLiteral("JOBLOG")).field(QStringLiteral("JOB"))->size, 8);
    // The connection is closed before release, which must remove the file.
    again.reset();
    const QString p = temp.path();
    temp.release();
    EXPECT_FALSE(QFileInfo::exists(p));
}

TEST_F(TempDbTest, AReportDatabaseIsTheStationsUsersAlone)
{
    // Whatever the umask lets through: no other station's user reads or changes it.
    const mode_t was = ::umask(0);
    const QString made = newTempDatabase();
    ::umask(was);
    ASSERT_FALSE(made.isEmpty());
    EXPECT_EQ(test::modeOf(made), 0600);
    TempReportDatabase temp;
    ASSERT_TRUE(temp.ensure());
    // The mode is checked again after the engine has written to the file.
    temp.open()->exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    EXPECT_EQ(test::modeOf(temp.path()), 0600);
    deleteTempDatabase(made);
}

TEST_F(TempDbTest, LeftoverOfAnEarlierRunIsNeverOverwritten)
{
    const QString first = newTempDatabase();
    ASSERT_FALSE(first.isEmpty());
    // Names end in _<number>.mdb; the prefix and number let the test plant the next two names.
    const auto m = QRegularExpression(QStringLiteral("^(.*_)(\\d+)\\.mdb$")).match(first);
    ASSERT_TRUE(m.hasMatch());
    const int seq = m.captured(2).toInt();
    for (int k = 1; k <= 2; ++k) {
        QFile f(QStringLiteral("%1%2.mdb").arg(m.captured(1)).arg(seq + k));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("leftover");
    }
    const QString next = newTempDatabase();
    // Both leftovers are skipped: seq + 3 is taken and seq + 1 keeps its bytes.
    EXPECT_EQ(next, QStringLiteral("%1%2.mdb").arg(m.captured(1)).arg(seq + 3));
    QFile left(QStringLiteral("%1%2.mdb").arg(m.captured(1)).arg(seq + 1));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray("leftover"));
    deleteTempDatabase(first);
    deleteTempDatabase(next);
}

TEST_F(TempDbTest, TwoProcessesCreatingAtTheSameMomentGetDistinctFiles)
{
    int fds[2][2];
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        // One pipe per child; each child makes 25 databases at once with its sibling and writes
        // their names, one per line.
        ASSERT_EQ(::pipe(fds[k]), 0);
        kids[k] = ::fork();
        ASSERT_GE(kids[k], 0);
        // _exit ends the child without running the exit handlers and destructors it copied from
        // the parent.
        if (kids[k] == 0) {
            ::close(fds[k][0]);
            QByteArray names;
            for (int i = 0; i < 25; ++i)
                names += newTempDatabase().toUtf8() + '\n';
            ::write(fds[k][1], names.constData(), size_t(names.size()));
            ::_exit(0);
        }
        ::close(fds[k][1]);
    }
    QStringList all;
    for (int k = 0; k < 2; ++k) {
        QByteArray got;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[k][0], buf, sizeof buf)) > 0)
            got.append(buf, int(n));
        ::close(fds[k][0]);
        int status = 0;
        ::waitpid(kids[k], &status, 0);
        all += QString::fromUtf8(got).split('\n', Qt::SkipEmptyParts);
    }
    // A failed create gives an empty name, which SkipEmptyParts drops, so any failure falls short
    // of 50.
    ASSERT_EQ(all.size(), 50);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), 50);
    for (const auto &p : all)
        EXPECT_NO_THROW(Database::open(p, Database::Mode::Private)) << p.toStdString();
}

// At program end a process's own report databases go. Those other
// processes of this station left behind go only when no station of the
// shop's file runs (none holds the stations' lock): their process numbers
// say nothing, since a station of the same host name in another container
// may run under any of them, a report of its own open. Another station's,
// and files that are no report database of the program's, stay.
TEST_F(TempDbTest, AtExitTheProcesssOwnGoAndOthersLeftOnlyWhenNoStationRuns)
{
    for (const bool stationRuns : {true, false}) {
        SCOPED_TRACE(stationRuns ? "another station has the shop's file open" : "no station runs");
        const QString mine = newTempDatabase();
        ASSERT_FALSE(mine.isEmpty());
        // The eight characters after "~~" tag this station, so the planted names look like files
        // of its other processes.
        const QString tag = QFileInfo(mine).fileName().mid(2, 8);
        auto touch = [&](const QString &name) {
            QFile f(path(name));
            f.open(QIODevice::WriteOnly);
            return path(name);
        };
        // One process number that surely runs (the parent's) and one unlikely to: both go or stay
        // together, since the number is not looked at.
        const QString ended = touch(QStringLiteral("~~%1%2_1.mdb").arg(tag).arg(999999999));
        const QString numberInUse = touch(QStringLiteral("~~%1%2_1.mdb").arg(tag).arg(::getppid()));
        const QString otherStation = touch(QStringLiteral("~~0000000099_1.mdb"));
        const QString notOurs = touch(QStringLiteral("~~report.mdb"));
        // Holding the shop's file open stands for a station running.
        std::unique_ptr<Database> station;
        if (stationRuns)
            station = Database::open(dbPath());
        deleteTempDatabasesAtExit(dir() + '/');
        EXPECT_FALSE(QFileInfo::exists(mine));
        EXPECT_EQ(QFileInfo::exists(ended), stationRuns);
        EXPECT_EQ(QFileInfo::exists(numberInUse), stationRuns);
        EXPECT_TRUE(QFileInfo::exists(otherStation));
        EXPECT_TRUE(QFileInfo::exists(notOurs));
        EXPECT_TRUE(ownTempDatabases().isEmpty());
        // The station is closed and the planted files removed before the next pass.
        station.reset();
        for (const QString &p : {ended, numberInUse, otherStation, notOurs})
            QFile::remove(p);
    }
}

TEST_F(TempDbTest, DataFolderWithADotAndAMissingFolder)
{
    const QString dotted = path(QStringLiteral("data.v2"));
    ASSERT_TRUE(QDir().mkpath(dotted));
    // A dot in the folder's name must not be taken for the file's extension.
    state().dataDir = dotted + '/';
    const QString p = newTempDatabase();
    EXPECT_EQ(QFileInfo(p).absolutePath(), dotted);
    deleteTempDatabase(p);
    state().dataDir = path(QStringLiteral("gone")) + '/';
    // Set beforehand so the test sees a failed create clear the path.
    QString none = QStringLiteral("not made");
    const Outcome failed = createTempDatabase(QStringLiteral("~~"), &none);
    EXPECT_EQ(none, QString());
    EXPECT_TRUE(failed.message().startsWith(QStringLiteral("Error 3024: "))) << failed.message().toStdString();

    // A long folder name is cut where the box cuts the line.
    state().dataDir = path(QStringLiteral("gone/") + QString(200, QLatin1Char('x'))) + '/';
    const Outcome cut = createTempDatabase(QStringLiteral("~~"), &none);
    // The message is cut at 128 characters, a long path included.
    EXPECT_EQ(cut.message().size(), 128);
    EXPECT_TRUE(cut.message().startsWith(QStringLiteral("Error 3024: Path not found: ")));
}

} // namespace
