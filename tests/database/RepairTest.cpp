// Repair and compaction of the database file in place.
#include "RepairFixture.h"

#include "database/Messages.h"
#include "database/Repair.h"
#include "database/RepairFiles.h"
#include "database/SchemaCheck.h"
#include "platform/db/EngineDefences.h"

#include "Unwritable.h"

#include "platform/testing/FolderWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace dk;
using namespace dk::db;
using test::bytesOf;
using test::RepairTest;
using test::writeBytes;

namespace {

// A repair or a compaction of a sound file has nothing to keep a copy of
// the file for: it makes none, not even for a moment, beside the file.
TEST_F(RepairTest, ASoundFileIsRepairedAndCompactedWithNoCopyOfItMade)
{
    fillJobs(200);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    test::FolderWatch watch(dir());
    ASSERT_TRUE(watch.watching());
    const RepairOutcome repaired = repairDatabaseFile(dbPath());
    EXPECT_TRUE(repaired.plainSuccess()) << repaired.errorText.toStdString();
    const RepairOutcome compacted = compactDatabaseFile(dbPath());
    EXPECT_TRUE(compacted.plainSuccess()) << compacted.errorText.toStdString();
    QStringList copies = watch.made();
    copies.removeIf([](const QString &n) { return !n.contains(QLatin1String(".bak")) && !n.endsWith(QLatin1String(".part")); });
    EXPECT_EQ(copies.join(',').toStdString(), "");
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 200);
}

// The log of another shop beside a sound file (a user's copy gone wrong):
// the repair cannot tell it from the file's own, and folds it in. Whatever
// that makes of the file, the file as found is never lost: either the file
// and the log are as found, or the copy of them the run took before the
// fold is kept, byte for byte, and the message names it.
TEST_F(RepairTest, AnotherShopsLogBesideTheFileNeverCostsTheFileAsFound)
{
    fillJobs(200);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray found = bytesOf(dbPath());
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("other")));
    const QString other = path(QStringLiteral("other/hvdata.mdb"));
    QByteArray foreignLog;
    {
        auto db = Database::create(other);
        db->exec(QStringLiteral("CREATE TABLE PARTS (N INTEGER, NAME TEXT)"));
        Transaction t(*db);
        for (int n = 0; n < 500; ++n)
            db->exec(QStringLiteral("INSERT INTO PARTS VALUES (?, ?)"), {n, QString(100, QLatin1Char('p'))});
        t.commit();
        foreignLog = bytesOf(other + QStringLiteral("-wal"));
    }
    ASSERT_FALSE(foreignLog.isEmpty());
    writeBytes(dbPath() + QStringLiteral("-wal"), foreignLog);

    const bool ok = repairDataFile(dbPath(), true);
    const QString told = m_prompter.lastMessage();
    const QStringList kept = QDir(dir()).entryList({QStringLiteral("*.bak")}, QDir::Files);
    if (bytesOf(dbPath()) == found && bytesOf(dbPath() + QStringLiteral("-wal")) == foreignLog) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(kept.isEmpty()) << kept.join(',').toStdString();
        return;
    }
    ASSERT_EQ(kept.size(), 1) << "the file was changed and its copy not kept: " << told.toStdString();
    EXPECT_TRUE(bytesOf(path(kept.first())) == found);
    EXPECT_TRUE(bytesOf(path(kept.first()) + QStringLiteral("-wal")) == foreignLog);
    EXPECT_TRUE(told.contains(QStringLiteral("kept as %1").arg(path(kept.first())))) << told.toStdString();
}

TEST_F(RepairTest, SoundFileIsRepairedWithOneMessageAndNothingLeftBehind)
{
    fillJobs(50);
    state().db = open();
    EXPECT_TRUE(repairDataFile(dbPath(), true));
    EXPECT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Data files successfully repaired.\n\nPlease Call")));
    ASSERT_TRUE(state().db);
    EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 50);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
}

// An index that disagrees with its table passes the file's quick check,
// and the engine's copy carries it over: the copy's full check finds it,
// and the index is built anew from the rows, by the program's own text of
// it. No row was lost, but the check found damage: the file as it was is
// kept, and the message says which index was built anew.
TEST_F(RepairTest, AnIndexThatDisagreesWithItsTableIsBuiltAnewAndTheFileKept)
{
    fillJobs(50);
    QString index;
    {
        // JOBLOG's index on JOB, said to be on DESC: its entries no longer
        // name what the rows hold.
        auto db = open();
        index = db->scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'JOBLOG' "
                                          "AND sql LIKE '%(\"JOB\")%'"))
                    .toString();
        ASSERT_FALSE(index.isEmpty());
        db::withWritableSchema(*db, [&] {
            db->exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, '(\"JOB\")', '(\"DESC\")') WHERE name = ?"), {index});
        });
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    {
        auto db = open();
        ASSERT_TRUE(db->integrityProblems(true).isEmpty());
        ASSERT_FALSE(db->integrityProblems(false).isEmpty());
    }
    state().db = open();
    EXPECT_TRUE(repairDataFile(dbPath(), true));
    const QStringList kept = QDir(dir()).entryList({QStringLiteral("*.bak")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(m_prompter.lastMessage().section(QStringLiteral("\n\nPlease Call"), 0, 0),
              QStringLiteral("Data files repaired; no record was found missing, but the file as it was before the repair is kept as %1."
                             "\n\nThese indexes could not be taken over as they were and were built anew from the records, which lost "
                             "none by it: %2.")
                  .arg(QDir(dir()).filePath(kept.first()), index));
    ASSERT_TRUE(state().db);
    EXPECT_TRUE(state().db->integrityProblems(false).isEmpty());
    EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG NOT INDEXED")).toInt(), 50);
    EXPECT_TRUE(state().db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {index}).toString().contains(
        QStringLiteral("(\"JOB\")")))
        << "the program's index stands";
}

TEST_F(RepairTest, WithMessagesOffNothingIsShownInAnyOutcome)
{
    EXPECT_TRUE(repairDataFile(dbPath(), false));
    EXPECT_FALSE(repairDataFile(path(QStringLiteral("missing.mdb")), false));
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(RepairTest, MissingFileIsReportedAndTheSharedDatabaseStaysOpen)
{
    state().db = open();
    EXPECT_FALSE(repairDataFile(path(QStringLiteral("missing.mdb")), true));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Could not locate file %1 for repair.").arg(path("missing.mdb"))));
    EXPECT_TRUE(state().db && state().db->isOpen());
}

TEST_F(RepairTest, DamagedFileIsRepairedFromWhatCanBeRead)
{
    fillJobs(3000);
    {
        auto db = open();
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Overwrite one page in the middle of the file (an index or table page).
    const qint64 size = QFileInfo(dbPath()).size();
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek((size / 4096 / 2) * 4096 + 16);
        f.write(QByteArray(3000, '\x5a'));
    }
    {
        auto db = open();
        EXPECT_FALSE(db->integrityProblems().isEmpty());
    }
    const bool ok = repairDataFile(dbPath(), true);
    ASSERT_TRUE(ok) << m_prompter.lastMessage().toStdString();
    auto db = open();
    EXPECT_TRUE(db->integrityProblems().isEmpty());
    const int kept = db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt();
    EXPECT_GT(kept, 1000);
    if (kept < 3000) {
        // Rows were lost: the user is told, and the file as it was is kept.
        EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("could not be read")));
        EXPECT_EQ(QDir(dir()).entryList({QStringLiteral("*.bak")}).size(), 1);
    } else {
        EXPECT_TRUE(strays().isEmpty());
    }
    EXPECT_TRUE(checkDatabase(dbPath(), false));
}

// A file from which nothing can be read is left as it was, and the run
// keeps no copy of it: it changed nothing. Said in the frame of every
// failure, with where copies of an earlier state of the file would be.
TEST_F(RepairTest, FileBeyondRepairIsLeftAsItWasAndNoCopyOfItIsKept)
{
    damageBeyondRepair(10000, '\x01');
    const QByteArray found = bytesOf(dbPath());
    EXPECT_FALSE(repairDataFile(dbPath(), true));
    EXPECT_EQ(m_prompter.lastMessage().toStdString(),
              withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(3343) The database file %1 cannot be repaired: not "
                                         "one of its tables or records can be read. Nothing was changed; the file is left as it is."
                                         "\n\nThere is no backup of an earlier state of it in the folder %2: put back the copy of the "
                                         "data folder kept last, then start Dravick again.")
                              .arg(dbPath(), QDir(dir()).absolutePath()))
                  .toStdString());
    EXPECT_TRUE(bytesOf(dbPath()) == found);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
}

// Bytes that are no database hold nothing to repair: the file is named as
// no database, left as it is, and no backup or work copy is made. A damaged
// header in front of readable tables is still a database, and is repaired.
TEST_F(RepairTest, AFileThatIsNoDatabaseIsNamedAndNoCopyIsMade)
{
    const struct {
        const char *what;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"empty", QByteArray(), "it is empty"},
        {"bytes of another kind", QByteArray(10000, '\x01'), "it holds no database"},
        {"a text", QByteArray("JOB,DESCRIPTION\n00001001,Letterhead\n").repeated(200), "it holds no database"},
    };
    // The first bytes of a database written over: its tables are still found.
    fillJobs(40);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(16, 'x'));
    }
    EXPECT_EQ(whyNotADatabase(dbPath()), QString());
    ASSERT_TRUE(repairDataFile(dbPath(), true)) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 40);
    for (const QString &kept : strays())   // the backup of a salvage
        QFile::remove(dir() + QLatin1Char('/') + kept);

    state().errorLog = path(QStringLiteral("dkerror.txt"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_prompter.clear();
        {
            QFile f(dbPath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        EXPECT_EQ(whyNotADatabase(dbPath()), QLatin1String(c.why));
        EXPECT_FALSE(repairDataFile(dbPath(), true));
        EXPECT_EQ(m_prompter.messages().join(QStringLiteral("\n---\n")).toStdString(),
                  withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(3343) The file %1 is not a database: %2. "
                                             "There is nothing in it to repair; it is left as it is.")
                                  .arg(dbPath(), QLatin1String(c.why)))
                      .toStdString());
        EXPECT_FALSE(compactDatabaseFile(dbPath()).ok);
        EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.bytes);
    }
}

// A repair that fails before it changes anything keeps no copy of the
// file, however often it is tried.
TEST_F(RepairTest, FailedRepairsOfAFileTheyNeverChangedKeepNoCopyOfIt)
{
    damageBeyondRepair(10000, '\x01');
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(repairDataFile(dbPath(), false));
    damageBeyondRepair(12000, '\x02');
    EXPECT_FALSE(repairDataFile(dbPath(), false));
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
}

TEST_F(RepairTest, LeftOversOfARepairCutShortAreClearedButNeverTheOnlyGoodCopy)
{
    fillJobs(20);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString prefix = dir() + '/' + repair_files::stationRepairPrefix(dbPath());
    // A process number no running process has.
    const QString gone = prefix + QStringLiteral("99999999-");
    ASSERT_TRUE(QDir(dir()).mkdir(QFileInfo(gone + QStringLiteral("00001.work")).fileName()));
    ASSERT_TRUE(QFile::copy(dbPath(), gone + QStringLiteral("00001.work/copy")));
    ASSERT_TRUE(QFile::copy(dbPath(), gone + QStringLiteral("00002.bak"))); // the same bytes as the file
    {
        QFile other(gone + QStringLiteral("00003.bak"));                 // an older state: kept
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("an older state of the file");
    }
    // Under this process's own number, yet of no run of this process (a
    // station of the same name elsewhere, or an earlier boot): a run no
    // station holds the file for is over, whatever its number.
    const QString sameNumber = prefix + QStringLiteral("%1-00004.bak").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(QFile::copy(dbPath(), sameNumber));
    const QString otherStation = dir() + QStringLiteral("/hvdata.mdb.elsewhere.99999999-00005.bak");
    ASSERT_TRUE(QFile::copy(dbPath(), otherStation));

    EXPECT_TRUE(checkDatabase(dbPath(), true));
    EXPECT_FALSE(QFileInfo::exists(gone + QStringLiteral("00001.work")));
    EXPECT_FALSE(QFileInfo::exists(gone + QStringLiteral("00002.bak")));
    EXPECT_TRUE(QFileInfo::exists(gone + QStringLiteral("00003.bak")));
    EXPECT_FALSE(QFileInfo::exists(sameNumber));
    EXPECT_TRUE(QFileInfo::exists(otherStation));

    // With the file itself gone, its backup is the only copy: it is put back
    // in the file's place (the older state, which is no database, is not),
    // and goes once the file put back reads whole.
    ASSERT_TRUE(QFile::copy(dbPath(), gone + QStringLiteral("00006.bak")));
    QFile::remove(dbPath());
    cleanLeftoverRepairFiles(dbPath());
    ASSERT_TRUE(QFileInfo(dbPath()).isFile());
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 20);
    EXPECT_FALSE(QFileInfo::exists(gone + QStringLiteral("00006.bak")));
    EXPECT_TRUE(QFileInfo::exists(gone + QStringLiteral("00003.bak")));
}

TEST_F(RepairTest, LostRowsAndFailuresGoToTheErrorLog)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(10000, '\x01'));
    f.close();
    EXPECT_FALSE(repairDataFile(dbPath(), false));
    QFile log(state().errorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("The repair of " + dbPath().toUtf8() + " failed"));
}

// A repair refused because another station has the file open (the
// stations' lock tells) says so and what to do, and asks for no support
// call: nothing is wrong with the file.
TEST_F(RepairTest, RepairNeedsEveryOtherUserOut)
{
    auto other = open();
    const QByteArray found = bytesOf(dbPath());
    EXPECT_FALSE(repairDataFile(dbPath(), true));
    EXPECT_EQ(m_prompter.messages().join(QStringLiteral("\n---\n")).toStdString(),
              QStringLiteral("The database file %1 cannot be repaired now: another station has it open. Close Dravick on every other "
                             "station first, then repair again.\n\nNothing was changed; the file is left as it is.")
                  .arg(dbPath())
                  .toStdString());
    EXPECT_TRUE(other->isOpen());
    EXPECT_NO_THROW(other->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")));
    EXPECT_TRUE(bytesOf(dbPath()) == found);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
}

TEST_F(RepairTest, CompactionShrinksTheFileAfterMassDeletes)
{
    fillJobs(4000);
    {
        auto db = open();
        db->exec(QStringLiteral("DELETE FROM JOBLOG WHERE QTY > 100"));
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const qint64 before = QFileInfo(dbPath()).size();
    const RepairOutcome out = compactDatabaseFile(dbPath());
    ASSERT_TRUE(out.ok) << out.errorText.toStdString();
    // The deleted rows' pages (over a megabyte) are given back.
    EXPECT_LT(QFileInfo(dbPath()).size(), before - 1000000);
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 100);
    EXPECT_TRUE(strays().isEmpty());
}

// A compaction has nothing to keep a backup for in a file it only reads
// until its result is written: one that fails leaves the file as it was,
// and no copy of it.
TEST_F(RepairTest, ACompactionThatFailsLeavesTheFileAsItWasAndNoCopyOfIt)
{
    fillJobs(3000);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // Damage the middle third of the file, table pages among them.
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        for (qint64 p = pages / 3; p < 2 * pages / 3; ++p) {
            f.seek(p * 4096 + 8);
            f.write(QByteArray(2000, '\x5a'));
        }
    }
    const QByteArray damaged = bytesOf(dbPath());
    const RepairOutcome out = compactDatabaseFile(dbPath());
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.errorText.contains(QStringLiteral("repair it"))) << out.errorText.toStdString();
    EXPECT_TRUE(bytesOf(dbPath()) == damaged);
    EXPECT_TRUE(out.backupKept.isEmpty()) << out.backupKept.toStdString();
    EXPECT_FALSE(out.fileChanged);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
}

TEST_F(RepairTest, CompactionKeepsRowsThatBreakTheTableRules)
{
    // A row written around the rules (an older program, another tool) is
    // the file's as much as any other: the compact copy holds it as it is.
    fillJobs(10);
    {
        auto db = open();
        db->exec(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        db->exec(QStringLiteral("UPDATE JOBLOG SET \"DESC\" = ? WHERE JOB = '00000003'"), {QString(60, QLatin1Char('w'))});
        db->exec(QStringLiteral("PRAGMA ignore_check_constraints = OFF"));
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    const RepairOutcome out = compactDatabaseFile(dbPath());
    ASSERT_TRUE(out.ok) << out.errorText.toStdString();
    auto db = open();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 10);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT \"DESC\" FROM JOBLOG WHERE JOB = '00000003'")).toString(), QString(60, QLatin1Char('w')));
    EXPECT_TRUE(strays().isEmpty());
}

// Another program (one that takes no station lock) reads the file, its
// snapshot older than the lines committed since, which are only in the log:
// the log cannot be folded into the file. The repair, run from the program
// as a user runs it, refuses and says the file is in use: the file and its
// log are left as they were, no copy of them is left, and every line
// committed in the log is there.
TEST_F(RepairTest, ALogAnotherProgramHoldsBackRefusesTheRepairAndChangesNothing)
{
    fillJobs(50);
    breakARule(); // a file the repair would read page by page, its log left out
    auto reader = Database::open(dbPath(), Database::Mode::Private, Database::Journal::AsItIs);
    reader->exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(reader->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), 50);
    state().db = open();
    addJobs(*state().db, 51, 80);
    const QString log = dbPath() + QStringLiteral("-wal");
    ASSERT_TRUE(Database::logHoldsChanges(dbPath()));
    const QByteArray file = bytesOf(dbPath()), logBytes = bytesOf(log);

    EXPECT_FALSE(repairDataFile(dbPath(), true));
    EXPECT_EQ(m_prompter.messages().join(QStringLiteral("\n---\n")).toStdString(),
              withSupport(QStringLiteral("Error while attempting to repair file %1:\n\n(3260) The database file %1 is in use by another "
                                         "program: its log %2 holds changes that cannot be folded into the file while that program "
                                         "reads it. Nothing was changed; the file is left as it is.")
                              .arg(dbPath(), log))
                  .toStdString());
    EXPECT_TRUE(bytesOf(dbPath()) == file);
    EXPECT_TRUE(bytesOf(log) == logBytes);
    EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
    reader->exec(QStringLiteral("COMMIT"));
    reader.reset();
    ASSERT_TRUE(state().db) << "the program goes on with its database";
    EXPECT_EQ(state().db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG NOT INDEXED")).toInt(), 130);
}

// A file that may not be written, or whose folder takes no new files, is
// refused as start-up refuses it, by the repair and by the compaction: the
// file is left byte for byte as it was, with its rights, and no copy of it
// is made.
TEST_F(RepairTest, AFileThatMayNotBeWrittenIsRefusedAndLeftAsItIs)
{
    fillJobs(20);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const struct {
        const char *locked;
        QString why;
    } cases[] = {
        {"the file", QStringLiteral("the file does not allow changes")},
        {"its folder", QStringLiteral("its folder %1 does not allow new files").arg(QFileInfo(dbPath()).absolutePath())},
    };
    const QByteArray bytes = bytesOf(dbPath());
    const auto modeOf = [](const QString &file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode : 0;
    };
    const auto mode = modeOf(dbPath());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locked);
        m_prompter.clear();
        test::Unwritable unwritable(QLatin1String(c.locked) == QLatin1String("the file") ? dbPath() : dir());
        if (!unwritable.held())
            GTEST_SKIP() << unwritable.why().toStdString();
        EXPECT_FALSE(repairDataFile(dbPath(), true));
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const QString told = m_prompter.lastMessage();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Error while attempting to repair file %1:\n\n(3027) The database file %1 cannot be "
                                                   "written: %2 (")
                                        .arg(dbPath(), c.why)))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(withSupport(QStringLiteral("). Nothing was changed; the file is left as it is.")))) << told.toStdString();
        const RepairOutcome compacted = compactDatabaseFile(dbPath());
        EXPECT_FALSE(compacted.ok);
        EXPECT_TRUE(compacted.readOnly);
        EXPECT_TRUE(bytesOf(dbPath()) == bytes);
        EXPECT_EQ(modeOf(dbPath()), mode);
        EXPECT_TRUE(strays().isEmpty()) << strays().join(',').toStdString();
    }
}

// A write cut short in the middle of its transaction leaves the file torn
// and its rollback journal hot beside it; the first open of the file undoes
// the write with the journal. A repair that meets the journal has found
// that much wrong in the file, whatever else it finds: the backup is the
// file as the repair found it, journal and all, byte for byte, and opens
// to the state before the write that was cut, as the repaired file does,
// table by table; the message says the write was undone and where the
// journal is kept, and tells of a loss only where there is one.
TEST_F(RepairTest, AHotJournalBesideTheFileIsKeptWithTheBackup)
{
    fillJobs(1000);
    open()->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QByteArray sound = bytesOf(dbPath());
    const QString journal = dbPath() + QStringLiteral("-journal");
    const QString undone = QStringLiteral("A write to the file had been cut short and had left its rollback journal beside it: that "
                                          "write was undone, so the records it was changing are as they were before it. The "
                                          "journal is kept with the file as it was, as %1-journal.");
    const struct {
        const char *what;
        bool brokenJob; // a job that breaks its table's rules, which the repair cannot carry over
        QString told;   // %1 the file as it was
    } cases[] = {
        {"nothing else wrong", false,
         QStringLiteral("Data files repaired; no record was found missing, but the file as it was before the repair is kept as "
                        "%1.\n\n") + undone},
        {"a record lost too", true,
         QStringLiteral("Data files repaired, but some records could not be read and were not recovered. The file as it was "
                        "before the repair is kept as %1.\n\nRecords not recovered: 1 in JOBLOG.\n\n") + undone},
    };
    const QString cut(200, QLatin1Char('x'));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        m_prompter.clear();
        writeBytes(dbPath(), sound);
        if (c.brokenJob)
            breakARule();
        const auto rows = rowsIn(dbPath());
        const auto kept = c.brokenJob ? lessTheBrokenJob(rows) : rows;
        ASSERT_EQ(kept.value(QStringLiteral("JOBLOG")).size(), c.brokenJob ? 999 : 1000);
        QByteArray torn, hot;
        {
            auto db = Database::open(dbPath(), Database::Mode::Private, Database::Journal::Rollback);
            // A cache too small for the write: its pages reach the file before the commit.
            db->exec(QStringLiteral("PRAGMA cache_size = 10"));
            db->begin();
            db->exec(QStringLiteral("UPDATE JOBLOG SET DESCRIPTION = ?"), {cut});
            torn = bytesOf(dbPath());
            hot = bytesOf(journal);
            db->rollback();
        }
        ASSERT_FALSE(hot.isEmpty());
        ASSERT_FALSE(torn == bytesOf(dbPath())) << "the write reached the file";
        writeBytes(dbPath(), torn);
        writeBytes(journal, hot);

        EXPECT_TRUE(repairDataFile(dbPath(), true)) << m_prompter.lastMessage().toStdString();
        const QStringList backups = QDir(dir()).entryList({QStringLiteral("*.bak")}, QDir::Files);
        ASSERT_EQ(backups.size(), 1) << m_prompter.lastMessage().toStdString();
        const QString backup = path(backups.first());
        EXPECT_EQ(m_prompter.lastMessage().section(QStringLiteral("\n\nPlease Call"), 0, 0), c.told.arg(backup));
        EXPECT_TRUE(bytesOf(backup) == torn);
        EXPECT_TRUE(bytesOf(backup + QStringLiteral("-journal")) == hot);
        EXPECT_FALSE(QFileInfo::exists(journal));
        const QString found = path(QStringLiteral("found.mdb"));
        ASSERT_TRUE(QFile::copy(backup, found));
        ASSERT_TRUE(QFile::copy(backup + QStringLiteral("-journal"), found + QStringLiteral("-journal")));
        EXPECT_TRUE(holdsRows(found, rows)) << "the file as found, its write undone";
        EXPECT_TRUE(holdsRows(dbPath(), kept)) << "the repaired file";
        EXPECT_TRUE(Database::open(dbPath(), Database::Mode::Private)->integrityProblems(false).isEmpty());
        for (const QString &f : strays() + QDir(dir()).entryList({QStringLiteral("found.mdb*")}, QDir::Files))
            QFile::remove(path(f));
    }
}

} // namespace
