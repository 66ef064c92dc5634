// The repair of damaged files: a cut-off file, a table whose root page is
// gone, a damaged page amid a table. Each fixed damaged copy is repaired, and
// the rows kept are held against what the sqlite3 shell's .recover gets from
// the same copy (when the shell is installed).
#include "DatabaseFixture.h"

#include "database/Repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

using namespace dk;
using namespace dk::db;

namespace {

constexpr int kJobs = 3000;
constexpr int kPage = 4096;

class SalvageTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        auto db = open();
        {
            Transaction t(*db);
            auto st = db->prepare(QStringLiteral("INSERT INTO JOBLOG (JOB, DESCRIPTION, \"DESC\", QTY) VALUES (?, ?, ?, ?)"));
            for (int i = 1; i <= kJobs; ++i)
                st.exec({QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')), QString(200, QLatin1Char('d')),
                         QStringLiteral("Job %1").arg(i), i});
            t.commit();
        }
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        m_root = db->scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'JOBLOG'")).toLongLong();
        m_rowsBefore = rowsIn(*db);
    }

    // Rows of every table (the shell's lost_and_found included).
    static qint64 rowsIn(Database &db)
    {
        qint64 n = 0;
        for (const auto &t : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                                                     "ESCAPE '!'")))
            n += db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.text("name"))).toLongLong();
        return n;
    }

    // A copy of the database with the damage done to it.
    QString damagedCopy(const QString &name, const std::function<void(QFile &)> &damage) const
    {
        const QString copy = path(name);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(dbPath(), copy));
        QFile f(copy);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        damage(f);
        f.close();
        return copy;
    }

    // What the sqlite3 shell's .recover gets from the file; -1 without the shell.
    qint64 shellRecovers(const QString &file) const
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            return -1;
        const QString work = file + QStringLiteral(".shell");
        const QString out = file + QStringLiteral(".recovered");
        QFile::remove(work);
        QFile::remove(out);
        QFile::copy(file, work);
        QProcess recover, load;
        recover.setStandardOutputProcess(&load);
        recover.start(shell, {work, QStringLiteral(".recover")});
        load.start(shell, {out});
        recover.waitForFinished(120000);
        load.closeWriteChannel();
        load.waitForFinished(120000);
        // A shell built without page access recovers nothing (no file at all).
        if (QFileInfo(out).size() == 0)
            return 0;
        auto db = Database::open(out, Database::Mode::Private);
        return rowsIn(*db);
    }

    // The rows on the table pages that a damage leaves intact: the pages up
    // to lastPage, less the damaged one. No salvage can keep fewer.
    qint64 rowsOnIntactPages(qint64 lastPage, qint64 damagedPage) const
    {
        auto db = open();
        return db->scalar(QStringLiteral("SELECT coalesce(sum(s.ncell), 0) FROM dbstat s JOIN sqlite_master m ON m.name = s.name "
                                         "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                                         "AND s.pagetype = 'leaf' AND s.pageno <= ? AND s.pageno <> ?"),
                          {lastPage, damagedPage})
            .toLongLong();
    }
    qint64 pages() const { return QFileInfo(dbPath()).size() / kPage; }

    qint64 m_root = 0;
    qint64 m_rowsBefore = 0;
};

TEST_F(SalvageTest, KeepsEveryRowOnAnIntactPageAndAtLeastWhatTheShellRecovers)
{
    const qint64 all = pages();
    const qint64 cutTo = all * 6 / 10;
    const qint64 middle = all / 2;
    const struct {
        const char *what;
        const char *file;
        std::function<void(QFile &)> damage;
        qint64 lastPage, damagedPage;
    } cases[] = {
        {"the end of the file cut off", "cut.mdb", [&](QFile &f) { f.resize(cutTo * kPage); }, cutTo, 0},
        {"the table's root page gone", "root.mdb",
         [this](QFile &f) {
             f.seek((m_root - 1) * kPage);
             f.write(QByteArray(kPage, '\0'));
         },
         all, m_root},
        {"a page amid the table overwritten", "page.mdb",
         [&](QFile &f) {
             f.seek((middle - 1) * kPage + 16);
             f.write(QByteArray(3000, '\x5a'));
         },
         all, middle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 intact = rowsOnIntactPages(c.lastPage, c.damagedPage);
        const QString file = damagedCopy(QString::fromLatin1(c.file), c.damage);
        const qint64 shell = shellRecovers(file);
        const RepairOutcome out = repairDatabaseFile(file);
        ASSERT_TRUE(out.ok) << out.errorText.toStdString();
        auto db = Database::open(file, Database::Mode::Private);
        EXPECT_TRUE(db->integrityProblems().isEmpty());
        const qint64 kept = rowsIn(*db);
        EXPECT_GE(kept, intact) << "rows on intact pages were lost";
        EXPECT_GE(kept, shell) << "the shell's .recover got more rows";
        EXPECT_LE(kept, m_rowsBefore);
        EXPECT_TRUE(out.rowsLost || kept == m_rowsBefore);
        std::printf("[ salvage  ] %s: %lld of %lld rows kept (%lld on intact pages; the sqlite3 shell's .recover: %lld)\n", c.what,
                    kept, m_rowsBefore, intact, shell);
    }
    // The root page held no rows: every job is back, with its values.
    auto root = Database::open(path(QStringLiteral("root.mdb")), Database::Mode::Private);
    EXPECT_EQ(root->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), kJobs);
    EXPECT_EQ(root->scalar(QStringLiteral("SELECT sum(QTY) FROM JOBLOG")).toLongLong(), qint64(kJobs) * (kJobs + 1) / 2);
}

} // namespace
