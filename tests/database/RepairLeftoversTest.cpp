// What start-up does with the files of a repair or compaction of this
// station that was cut short: each set of files a kill can leave, made by
// hand, then the clean-up.
#include "RepairFixture.h"

#include "database/Repair.h"
#include "database/RepairFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace dk;
using namespace dk::db;
using test::bytesOf;
using test::writeBytes;

namespace {

enum class Content { Empty, Partial, SameAsFile, OlderState, NoDatabase };

struct LeftFile {
    QString suffix; // after the run's stem
    Content content;
};

class RepairLeftoversTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        addJobs(1, 20);
        m_older = bytesOf(dbPath());
        addJobs(21, 5);
        m_current = bytesOf(dbPath());
    }

    void addJobs(int first, int n)
    {
        auto db = open();
        Transaction t(*db);
        auto st = db->prepare(QStringLiteral("INSERT INTO JOBLOG (JOB, DESCRIPTION, \"DESC\", QTY) VALUES (?, ?, ?, ?)"));
        for (int i = first; i < first + n; ++i)
            st.exec({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QString(200, QLatin1Char('d')), QStringLiteral("Job %1").arg(i), i});
        t.commit();
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    // A run of this station whose process is gone (no process has that number).
    QString stem(int n) const
    {
        return dir() + '/' + repair_files::stationRepairPrefix(dbPath()) + QStringLiteral("99999999-%1").arg(n, 5, 10, QLatin1Char('0'));
    }

    void leave(int run, const QList<LeftFile> &files)
    {
        for (const LeftFile &f : files) {
            QByteArray bytes;
            switch (f.content) {
            case Content::Empty: break;
            case Content::Partial: bytes = m_current.left(m_current.size() / 2); break;
            case Content::SameAsFile: bytes = m_current; break;
            case Content::OlderState: bytes = m_older; break;
            case Content::NoDatabase: bytes = QByteArray(10000, '\x01'); break;
            }
            writeBytes(stem(run) + f.suffix, bytes);
        }
    }

    // Every file of the folder that is not the database's own or the test's.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString &n : QDir(dir()).entryList(QDir::Files | QDir::Hidden))
            if (n.startsWith(QLatin1String("hvdata.")) &&
                !QStringList{QStringLiteral("hvdata.mdb"), QStringLiteral("hvdata.mdb-wal"), QStringLiteral("hvdata.mdb-shm"),
                             QStringLiteral("hvdata.ldb")}
                     .contains(n))
                out << n;
        return out;
    }
    QString left(const QString &suffix, int run = 1) const { return QFileInfo(stem(run) + suffix).fileName(); }

    int jobs() const { return open()->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(); }
    bool whole() const { return open()->integrityProblems().isEmpty(); }

    QByteArray m_older, m_current;
};

// A run killed between any two of its file steps, the database file whole.
struct CutShort {
    const char *where;
    QList<LeftFile> files;
    QStringList kept; // suffixes that stay
};

TEST_F(RepairLeftoversTest, EachStepsFilesGoOnceTheFileIsWholeAndNoBackupOfItIsTheOnlyGoodCopy)
{
    const QList<CutShort> cases{
        {"work copy made, no backup yet", {{".tmp", Content::Empty}}, {}},
        {"backup being written", {{".tmp", Content::Empty}, {".part", Content::Partial}}, {}},
        {"copy being built",
         {{".tmp", Content::Partial}, {".tmp-journal", Content::Partial}, {".swap.bak", Content::SameAsFile}},
         {}},
        {"copy built, the engine's journal files of it still there",
         {{".tmp", Content::SameAsFile}, {".tmp-wal", Content::Empty}, {".tmp-shm", Content::Empty}, {".swap.bak", Content::SameAsFile}},
         {}},
        {"backup kept, the result not yet written", {{".tmp", Content::SameAsFile}, {".bak", Content::SameAsFile}}, {}},
        {"the result written into the file, the work copy not yet removed, the backup kept",
         {{".tmp", Content::SameAsFile}, {".bak", Content::OlderState}},
         {".bak"}},
        {"the result written into the file, the work copy not yet removed",
         {{".tmp", Content::SameAsFile}, {".swap.bak", Content::OlderState}},
         {}},
        {"the result in place, the backup not yet removed", {{".swap.bak", Content::OlderState}}, {}},
        {"the backup's rename to be kept cut between its log and itself",
         {{".tmp", Content::SameAsFile}, {".swap.bak", Content::SameAsFile}, {".bak-wal", Content::Empty}},
         {}},
        {"the backup's rename to be kept cut between its hot journal and itself",
         {{".tmp", Content::SameAsFile}, {".swap.bak", Content::SameAsFile}, {".bak-journal", Content::Partial}},
         {}},
        {"the backup's logs written, the backup not yet",
         {{".tmp", Content::Empty}, {".swap.bak-wal", Content::Partial}, {".swap.bak-journal", Content::Partial}},
         {}},
        {"the backup removed after the result, its journal not yet", {{".swap.bak-journal", Content::Partial}}, {}},
        {"a backup kept on purpose (rows a repair could not read)", {{".bak", Content::OlderState}}, {".bak"}},
        {"a backup kept after a failure, the file as it was", {{".bak", Content::SameAsFile}}, {}},
    };
    for (const CutShort &c : cases) {
        SCOPED_TRACE(c.where);
        leave(1, c.files);
        cleanLeftoverRepairFiles(dbPath());
        QStringList expected;
        for (const QString &s : c.kept)
            expected << left(s);
        EXPECT_EQ(leftovers(), expected);
        EXPECT_EQ(bytesOf(dbPath()), m_current);
        for (const QString &n : leftovers())
            QFile::remove(dir() + '/' + n);
    }
}

TEST_F(RepairLeftoversTest, AMissingFileIsPutBackFromTheBackupWhichGoesOnlyOnceTheFileReadsWhole)
{
    const QList<CutShort> cases{
        {"the result in place, the backup not yet removed", {{".swap.bak", Content::SameAsFile}}, {}},
        {"a backup kept on purpose", {{".bak", Content::SameAsFile}}, {}},
        {"the copy being built", {{".tmp", Content::Partial}, {".swap.bak", Content::SameAsFile}}, {}},
    };
    for (const CutShort &c : cases) {
        SCOPED_TRACE(c.where);
        leave(1, c.files);
        QFile::remove(dbPath());
        cleanLeftoverRepairFiles(dbPath());
        ASSERT_EQ(bytesOf(dbPath()), m_current);
        EXPECT_EQ(jobs(), 25);
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(',').toStdString();
    }
}

TEST_F(RepairLeftoversTest, ABackupThatIsTheOnlyCopyButNotWholeIsKeptAndNothingIsMadeOfIt)
{
    leave(1, {{".bak", Content::Partial}});
    leave(2, {{".swap.bak", Content::NoDatabase}});
    QFile::remove(dbPath());
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    EXPECT_EQ(leftovers(), (QStringList{left(".bak"), left(".swap.bak", 2)}));
}

TEST_F(RepairLeftoversTest, AFileThatIsNotWholeIsReplacedByTheRunsBackupAndKeptBesideIt)
{
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    leave(1, {{".swap.bak", Content::SameAsFile}});
    const QByteArray damaged(10000, '\x01');
    writeBytes(dbPath(), damaged);
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_EQ(bytesOf(dbPath()), m_current);
    EXPECT_TRUE(whole());
    // The file as it was is a backup of its own, which the next start keeps.
    const QStringList now = leftovers();
    ASSERT_EQ(now.size(), 1) << now.join(',').toStdString();
    EXPECT_TRUE(now.first().endsWith(QLatin1String(".bak")));
    EXPECT_EQ(bytesOf(dir() + '/' + now.first()), damaged);
    EXPECT_TRUE(bytesOf(state().errorLog).contains("it was put back from " + (stem(1) + QStringLiteral(".swap.bak")).toUtf8()));
}

// A repair of a damaged file killed before its backup was written: its
// work copy goes, and the file is left for the next repair as it is.
TEST_F(RepairLeftoversTest, TheWorkCopyOfARunCutShortOnADamagedFileGoes)
{
    leave(1, {{".tmp", Content::Empty}});
    const QByteArray damaged(10000, '\x01');
    writeBytes(dbPath(), damaged);
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_EQ(bytesOf(dbPath()), damaged);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(RepairLeftoversTest, ABackupKeptOnPurposeNeverReplacesAFileThatIsThere)
{
    leave(1, {{".bak", Content::OlderState}});
    const QByteArray damaged(10000, '\x01');
    writeBytes(dbPath(), damaged);
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_EQ(bytesOf(dbPath()), damaged);
    EXPECT_EQ(leftovers(), QStringList{left(".bak")});
}

TEST_F(RepairLeftoversTest, TheLogRemovedJustBeforeTheSwapIsPutBackFromTheBackup)
{
    // A file the engine could not open, whose log could not be folded into
    // it: its backup holds the log, and the run had removed the file's own
    // log to put its result in the file's place when it was killed.
    {
        auto db = open();
        db->exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        db->exec(QStringLiteral("DELETE FROM JOBLOG WHERE QTY > 22"));
        ASSERT_TRUE(QFile::copy(dbPath(), stem(1) + QStringLiteral(".swap.bak")));
        ASSERT_TRUE(QFile::copy(dbPath() + QStringLiteral("-wal"), stem(1) + QStringLiteral(".swap.bak-wal")));
    }
    const auto withoutItsLog = [&] {
        writeBytes(dbPath(), m_current);
        QFile::remove(dbPath() + QStringLiteral("-wal"));
        QFile::remove(dbPath() + QStringLiteral("-shm"));
    };
    withoutItsLog();
    ASSERT_EQ(jobs(), 25);
    withoutItsLog();
    leave(1, {{".tmp", Content::Partial}});

    cleanLeftoverRepairFiles(dbPath());
    EXPECT_EQ(jobs(), 22);
    EXPECT_TRUE(whole());
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(',').toStdString();
}

TEST_F(RepairLeftoversTest, WhileOtherStationsHaveTheFileOpenOnlyWhatNeedsNoComparingGoes)
{
    leave(1, {{".tmp", Content::Partial}, {".swap.bak", Content::SameAsFile}});
    leave(2, {{".bak", Content::SameAsFile}});
    leave(3, {{".tmp", Content::Partial}, {".swap.bak", Content::SameAsFile}, {".swap.bak-wal", Content::Partial}});
    {
        auto other = open();
        cleanLeftoverRepairFiles(dbPath());
        EXPECT_EQ(leftovers(), (QStringList{left(".bak", 2), left(".swap.bak", 3), left(".swap.bak-wal", 3), left(".tmp", 3)}));
    }
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_TRUE(leftovers().isEmpty());
}

} // namespace
