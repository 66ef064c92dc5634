// What start-up does with the files of a repair or compaction of this
// station that was cut short: each set of files a kill can leave, made by
// hand, then the clean-up.
#include "RepairFixture.h"

#include "database/Repair.h"
#include "database/RepairFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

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
            QDir().mkpath(QFileInfo(stem(run) + f.suffix).absolutePath());
            writeBytes(stem(run) + f.suffix, bytes);
        }
    }

    // Every file of the folder that is not the database's own or the test's.
    QStringList leftovers() const
    {
        QStringList out;
        for (const QString &n : QDir(dir()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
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
        {"work folder made, no backup yet", {{".work/copy", Content::Empty}}, {}},
        {"backup being written in the work folder", {{".work/copy", Content::Empty}, {".work/backup", Content::Partial}}, {}},
        {"copy being built", {{".work/copy", Content::Partial}, {".work/copy-journal", Content::Partial}}, {}},
        {"copy built, the engine's journal files of it still there",
         {{".work/copy", Content::SameAsFile}, {".work/copy-wal", Content::Empty}, {".work/copy-shm", Content::Empty}},
         {}},
        {"backup taken, the result not yet written", {{".work/copy", Content::SameAsFile}, {".bak", Content::SameAsFile}}, {}},
        {"the result written into the file, the work folder not yet removed, the backup kept",
         {{".work/copy", Content::SameAsFile}, {".bak", Content::OlderState}},
         {".bak"}},
        {"the backup's logs given their names, the backup not yet",
         {{".work/copy", Content::Empty}, {".work/backup", Content::SameAsFile}, {".bak-wal", Content::Partial},
          {".bak-journal", Content::Partial}},
         {}},
        {"a backup kept on purpose (rows a repair could not read)", {{".bak", Content::OlderState}}, {".bak"}},
        {"a backup kept with the journal of a write that was undone", {{".bak", Content::OlderState}, {".bak-journal", Content::Partial}},
         {".bak", ".bak-journal"}},
        {"a backup taken of the file as it still is", {{".bak", Content::SameAsFile}}, {}},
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
        {"a backup kept", {{".bak", Content::SameAsFile}}, {}},
        {"a backup kept, a copy being built", {{".work/copy", Content::Partial}, {".bak", Content::SameAsFile}}, {}},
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
    leave(2, {{".bak", Content::NoDatabase}});
    QFile::remove(dbPath());
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    EXPECT_EQ(leftovers(), (QStringList{left(".bak"), left(".bak", 2)}));
}

// A repair of a damaged file killed before its backup was written: its
// work folder goes, and the file is left for the next repair as it is.
TEST_F(RepairLeftoversTest, TheWorkFolderOfARunCutShortOnADamagedFileGoes)
{
    leave(1, {{".work/copy", Content::Empty}});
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

// A run holds every other station out of the file until its work folder
// is gone; a start that cannot do the same may meet a run under way (its
// station's host name and process number tell nothing of it: a station of
// the same name in another container may share them). Whatever it finds of
// a run, while another station has the file open it removes nothing: a work
// folder, the logs of a backup given their names before it, a backup of the
// file's very bytes. They go at the next start that has the file to itself.
TEST_F(RepairLeftoversTest, AStartWhileAnotherStationHasTheFileRemovesNothing)
{
    leave(1, {{".work/copy", Content::Partial}, {".work/copy-journal", Content::Partial}});
    leave(2, {{".bak-wal", Content::Partial}, {".bak-journal", Content::Partial}});
    leave(3, {{".bak", Content::SameAsFile}});
    QStringList all = leftovers();
    ASSERT_EQ(all.size(), 4) << all.join(',').toStdString();
    {
        auto station = open();
        cleanLeftoverRepairFiles(dbPath());
        EXPECT_EQ(leftovers(), all);
        EXPECT_EQ(bytesOf(stem(1) + QStringLiteral(".work/copy")), m_current.left(m_current.size() / 2));
        EXPECT_TRUE(QFileInfo::exists(stem(2) + QStringLiteral(".bak-wal")) && QFileInfo::exists(stem(2) + QStringLiteral(".bak-journal")));
    }
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(bytesOf(dbPath()), m_current);
}

// The runs of another file of the folder (shop.db beside shop.mdb), and
// files named as runs were before a run's names began with the file's whole
// name (which do not say whose file they are), are no runs of the file: a
// start on the file, lost, puts none of them back in its place, and touches
// none of them.
TEST_F(RepairLeftoversTest, TheRunsOfAnotherFileAreLeftAlone)
{
    const QString station = repair_files::stationRepairPrefix(dbPath()).section(QLatin1Char('.'), -2, -2);
    const QStringList others{QStringLiteral("hvdata.db.%1.99999999-00001.bak").arg(station),
                             QStringLiteral("hvdata.%1.99999999-00001.bak").arg(station),
                             QStringLiteral("hvdata.%1.99999999-00002.swap.bak").arg(station)};
    for (const QString &n : others)
        writeBytes(path(n), m_current);
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("hvdata.db.%1.99999999-00001.work").arg(station)));
    writeBytes(path(QStringLiteral("hvdata.db.%1.99999999-00001.work/copy").arg(station)), m_older);
    QFile::remove(dbPath());
    cleanLeftoverRepairFiles(dbPath());
    EXPECT_FALSE(QFileInfo::exists(dbPath()));
    for (const QString &n : others)
        EXPECT_EQ(bytesOf(path(n)), m_current) << n.toStdString();
    EXPECT_EQ(bytesOf(path(QStringLiteral("hvdata.db.%1.99999999-00001.work/copy").arg(station))), m_older);
}

// What someone else put under the names of this file's runs: a link to a
// copy of the file elsewhere under a backup's name, a FIFO under another's,
// a folder of another user under a work folder's (root alone can make one
// here). Start-up, the file lost, neither follows, waits on nor removes any
// of them: nothing is put back, the copy the link names is untouched, and
// each is there as it was.
TEST_F(RepairLeftoversTest, WhatSomeoneElsePutUnderARunsNamesIsLeftAlone)
{
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    writeBytes(elsewhere + QStringLiteral("/copy.mdb"), m_current);
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere + QStringLiteral("/copy.mdb")).constData(),
                        QFile::encodeName(stem(1) + QStringLiteral(".bak")).constData()),
              0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(stem(2) + QStringLiteral(".bak")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(stem(3) + QStringLiteral(".work")));
    writeBytes(stem(3) + QStringLiteral(".work/copy"), m_older);
    const bool otherOwner = ::geteuid() == 0 && ::chown(QFile::encodeName(stem(3) + QStringLiteral(".work")).constData(), 65534, 65534) == 0;
    QFile::remove(dbPath());

    cleanLeftoverRepairFiles(dbPath());
    EXPECT_FALSE(QFileInfo::exists(dbPath())) << "nothing is put back through a link";
    EXPECT_EQ(bytesOf(elsewhere + QStringLiteral("/copy.mdb")), m_current);
    EXPECT_TRUE(QFileInfo(stem(1) + QStringLiteral(".bak")).isSymLink());
    struct stat st {};
    EXPECT_TRUE(::lstat(QFile::encodeName(stem(2) + QStringLiteral(".bak")).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    if (otherOwner)
        EXPECT_EQ(bytesOf(stem(3) + QStringLiteral(".work/copy")), m_older) << "another user's folder is left as it is";
}

} // namespace
