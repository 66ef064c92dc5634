// The repair of damaged files: a cut-off file, a table whose root page is
// gone, a damaged page amid a table. Each fixed damaged copy is repaired, and
// the rows kept are held against the rows whose bytes the damage left whole:
// those on the intact pages, and those on the damaged page outside the bytes
// overwritten. Every row kept is one of the rows written, with its values.
#include "DatabaseFixture.h"

#include "database/Repair.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sqlite3.h>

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
        m_tablesBefore = rowsByTable(*db);
    }

    // Rows of every table (the shell's lost_and_found included), counted
    // through each table itself: an index may still count rows it lost.
    static qint64 rowsIn(Database &db)
    {
        qint64 n = 0;
        for (const qint64 rows : rowsByTable(db))
            n += rows;
        return n;
    }
    static QMap<QString, qint64> rowsByTable(Database &db)
    {
        QMap<QString, qint64> rows;
        for (const auto &t : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' "
                                                     "ESCAPE '!'")))
            rows.insert(t.text("name"),
                        db.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" NOT INDEXED").arg(t.text("name"))).toLongLong());
        return rows;
    }

    // A copy of the database with the damage done to it; kept with the
    // rollback journal (as on a shared folder) when rollback.
    QString damagedCopy(const QString &name, const std::function<void(QFile &)> &damage, bool rollback = false) const
    {
        const QString copy = path(name);
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(dbPath(), copy));
        if (rollback)
            EXPECT_EQ(Database::open(copy, Database::Mode::Private, Database::Journal::Rollback)
                          ->scalar(QStringLiteral("PRAGMA journal_mode"))
                          .toString(),
                      QStringLiteral("delete"));
        QFile f(copy);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        damage(f);
        f.close();
        return copy;
    }

    // The rows of a table leaf page of the undamaged file whose cells lie
    // wholly outside the bytes [from, to) of the page: the rows a damage to
    // those bytes leaves whole on the page, for a salvage to find.
    qint64 cellsOutside(qint64 pageNo, int from, int to) const
    {
        QFile f(dbPath());
        if (!f.open(QIODevice::ReadOnly) || !f.seek((pageNo - 1) * kPage))
            return -1;
        const QByteArray page = f.read(kPage);
        const auto *p = reinterpret_cast<const uchar *>(page.constData());
        if (page.size() != kPage || p[0] != 0x0d) // a table leaf
            return -1;
        auto varint = [&](int at, int *length) {
            quint64 v = 0;
            for (int i = 0; i < 9 && at + i < kPage; ++i) {
                *length = i + 1;
                if (i == 8)
                    return (v << 8) | p[at + i];
                v = (v << 7) | (p[at + i] & 0x7f);
                if (!(p[at + i] & 0x80))
                    break;
            }
            return v;
        };
        const int cells = (p[3] << 8) | p[4];
        qint64 whole = 0;
        for (int i = 0; i < cells; ++i) {
            const int at = (p[8 + 2 * i] << 8) | p[9 + 2 * i];
            int a = 0, b = 0;
            const quint64 payload = varint(at, &a);
            varint(at + a, &b);
            const qint64 end = at + a + b + qint64(payload); // the rows here carry no overflow
            if (end <= from || at >= to)
                ++whole;
        }
        return whole;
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
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    qint64 m_root = 0;
    qint64 m_rowsBefore = 0;
    QMap<QString, qint64> m_tablesBefore;
};

TEST_F(SalvageTest, KeepsEveryRowWhoseBytesTheDamageLeftWhole)
{
    const qint64 all = pages();
    const qint64 cutTo = all * 6 / 10;
    const qint64 middle = all / 2;
    const struct {
        const char *what;
        const char *file;
        std::function<void(QFile &)> damage;
        qint64 lastPage, damagedPage;
        int damagedFrom, damagedTo; // the bytes of the damaged page overwritten
        bool nothingLost = false;   // every row is back, and none is said lost
        bool rollback = false;      // the file is kept with the rollback journal
    } cases[] = {
        {"the end of the file cut off", "cut.mdb", [&](QFile &f) { f.resize(cutTo * kPage); }, cutTo, 0, 0, 0},
        // Every leaf is found, and the table's index counts its rows.
        {"the table's root page gone", "root.mdb",
         [this](QFile &f) {
             f.seek((m_root - 1) * kPage);
             f.write(QByteArray(kPage, '\0'));
         },
         all, m_root, 0, kPage, true},
        {"a page amid the table overwritten", "page.mdb",
         [&](QFile &f) {
             f.seek((middle - 1) * kPage + 16);
             f.write(QByteArray(3000, '\x5a'));
         },
         all, middle, 16, 16 + 3000},
        // The repair opens nothing of the file before its backup is taken.
        {"a page amid the table overwritten, in a file kept with the rollback journal", "rollback.mdb",
         [&](QFile &f) {
             f.seek((middle - 1) * kPage + 16);
             f.write(QByteArray(3000, '\x5a'));
         },
         all, middle, 16, 16 + 3000, false, true},
        // The engine calls the file no database; its pages are all there.
        {"the file's header written over", "header.mdb",
         [](QFile &f) {
             f.seek(0);
             f.write(QByteArray(100, '\x5a'));
         },
         all, 0, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 intact = rowsOnIntactPages(c.lastPage, c.damagedPage);
        // The root page is an interior page: it holds no rows.
        const qint64 onDamagedPage = c.damagedPage == m_root || c.damagedPage == 0 ? 0 : cellsOutside(c.damagedPage, c.damagedFrom, c.damagedTo);
        ASSERT_GE(onDamagedPage, 0);
        const QString file = damagedCopy(QString::fromLatin1(c.file), c.damage, c.rollback);
        const QByteArray damaged = bytesOf(file);
        const RepairOutcome out = repairDatabaseFile(file);
        ASSERT_TRUE(out.ok) << out.errorText.toStdString();
        // Read page by page: the file as it was is kept, byte for byte.
        EXPECT_TRUE(out.readByPages);
        EXPECT_TRUE(bytesOf(out.backupKept) == damaged) << "kept: " << out.backupKept.toStdString();
        auto db = Database::open(file, Database::Mode::Private);
        EXPECT_TRUE(db->integrityProblems().isEmpty());
        // Tables the salvage could not find are made anew: their seed rows are no rows kept.
        qint64 kept = rowsIn(*db);
        for (const QString &made : out.tablesMadeAnew)
            kept -= db->scalar(QStringLiteral("SELECT count(*) FROM \"%1\" NOT INDEXED").arg(made)).toLongLong();
        EXPECT_GE(kept, intact) << "rows on intact pages were lost";
        EXPECT_GE(kept, intact + onDamagedPage) << "rows left whole on the damaged page were lost";
        EXPECT_LE(kept, m_rowsBefore);
        // No table holds a row it never held: a table made anew holds its
        // seed rows, any other no more rows than it had.
        const QMap<QString, qint64> tables = rowsByTable(*db);
        for (auto t = tables.begin(); t != tables.end(); ++t)
            if (!out.tablesMadeAnew.contains(t.key()))
                EXPECT_LE(t.value(), m_tablesBefore.value(t.key())) << t.key().toStdString() << " gained rows";
        EXPECT_TRUE(out.rowsLost || kept == m_rowsBefore);
        if (c.nothingLost) {
            EXPECT_EQ(kept, m_rowsBefore);
            EXPECT_FALSE(out.rowsLost);
            EXPECT_EQ(out.tablesMadeAnew, QStringList());
        }
        // Every job kept is a job written, whole.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG WHERE JOB = printf('%08d', QTY) AND \"DESC\" = 'Job ' || QTY "
                                            "AND DESCRIPTION = ?"),
                             {QString(200, QLatin1Char('d'))})
                      .toLongLong(),
                  db->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toLongLong());
        std::printf("[ salvage  ] %s: %lld of %lld rows kept (%lld on intact pages, %lld left whole on the damaged page)\n", c.what,
                    kept, m_rowsBefore, intact, onDamagedPage);
    }
    // The root page held no rows: every job is back, with its values.
    auto root = Database::open(path(QStringLiteral("root.mdb")), Database::Mode::Private);
    EXPECT_EQ(root->scalar(QStringLiteral("SELECT count(*) FROM JOBLOG")).toInt(), kJobs);
    EXPECT_EQ(root->scalar(QStringLiteral("SELECT sum(QTY) FROM JOBLOG")).toLongLong(), qint64(kJobs) * (kJobs + 1) / 2);
}

// Memory the engine is refused part way through a salvage is no finding of
// the file's: the run either ends as it ends with all the memory it wants
// (the same rows by table, the same rows said lost, the same indexes and
// objects not made), or stops and says it ran out of memory, the file as
// found. Swept over limits of the engine's heap from well below what the
// run takes to what it takes.
TEST_F(SalvageTest, MemoryTheEngineIsRefusedIsNeverAFindingOfTheFile)
{
    const qint64 middle = pages() / 2;
    const auto damage = [&](QFile &f) {
        f.seek((middle - 1) * kPage + 16);
        f.write(QByteArray(3000, '\x5a'));
    };
    const QString whole = damagedCopy(QStringLiteral("whole.mdb"), damage);
    sqlite3_memory_highwater(1);
    const RepairOutcome baseline = repairDatabaseFile(whole);
    const qint64 wanted = sqlite3_memory_highwater(0);
    ASSERT_TRUE(baseline.ok) << baseline.errorText.toStdString();
    ASSERT_TRUE(baseline.readByPages);
    const QMap<QString, qint64> tables = rowsByTable(*Database::open(whole, Database::Mode::Private));

    int refused = 0;
    for (qint64 limit = wanted / 32; limit <= wanted; limit += wanted / 64) {
        SCOPED_TRACE(limit);
        const QString file = damagedCopy(QStringLiteral("limited.mdb"), damage);
        const QByteArray damaged = bytesOf(file);
        sqlite3_hard_heap_limit64(limit);
        const RepairOutcome out = repairDatabaseFile(file);
        sqlite3_hard_heap_limit64(0);
        if (!out.ok) {
            ++refused;
            EXPECT_TRUE(out.errorText.contains(QLatin1String("ran out of memory"))) << out.errorText.toStdString();
            EXPECT_TRUE(bytesOf(file) == damaged || (out.fileChanged && bytesOf(out.backupKept) == damaged)) << "the file as found";
            continue;
        }
        EXPECT_EQ(rowsByTable(*Database::open(file, Database::Mode::Private)), tables);
        EXPECT_EQ(out.rowsLost, baseline.rowsLost);
        EXPECT_EQ(out.indexesNotMade, baseline.indexesNotMade);
        EXPECT_EQ(out.objectsNotMade, baseline.objectsNotMade);
        EXPECT_EQ(out.tablesMadeAnew, baseline.tablesMadeAnew);
        EXPECT_EQ(out.virtualTablesNotMade, baseline.virtualTablesNotMade);
    }
    EXPECT_GT(refused, 0) << "no limit was low enough to refuse the run memory";
}

} // namespace
