// What the engine's check, a table's indexes and a row's own text witness
// of a damaged file, beyond its page structure: a repair hears them all. A
// plain success only when the engine's check finds nothing; otherwise the
// file as it was is kept, and every row the witnesses show lost or held two
// ways is counted once, under its table, and told.
#include "StartupRepairFixture.h"

#include "platform/db/ValueDigest.h"
#include "platform/db/EngineDefences.h"

#include <QHash>

#include <functional>

using namespace dk;
using namespace dk::shell;
using dk::test::StartupRepairTest;

namespace {

class RepairWitnessTest : public StartupRepairTest {
protected:
    // Runs statements on the file and folds its log in, so that its pages
    // hold what they did.
    void onFile(const std::function<void(db::Database &)> &work)
    {
        auto db = db::Database::open(file());
        work(*db);
        db->scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QByteArray page(qint64 number) const { return readAt((number - 1) * kPage, kPage); }
    void putPage(qint64 number, const QByteArray &bytes) { writeAt((number - 1) * kPage, bytes); }
    // Changes the text or root of a schema entry as the engine keeps it.
    void editSchema(const QString &set, const QString &name, const QVariant &value)
    {
        onFile([&](db::Database &db) {
            db::withWritableSchema(db, [&] { db.exec(QStringLiteral("UPDATE sqlite_master SET %1 = ? WHERE name = ?").arg(set), {value, name}); });
        });
    }
    QString schemaText(const QString &name) const
    {
        return db::Database::open(file())->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {name}).toString();
    }
    // A write that reached the file in part, as a lost write leaves it: work
    // runs on the file, then the pages given, and the one page of each index
    // named that work changed, are put back as they were before; the rest
    // of the file (its other indexes, its counters) as work left it.
    void loseWriteOn(const QList<qint64> &pages, const QStringList &indexes, const std::function<void(db::Database &)> &work)
    {
        QMap<qint64, QByteArray> before;
        for (const qint64 p : pages)
            before.insert(p, page(p));
        QList<QMap<qint64, QByteArray>> indexPages;
        for (const QString &index : indexes) {
            indexPages.append(QMap<qint64, QByteArray>());
            for (const auto &r : db::Database::open(file())->query(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ?"), {index}))
                indexPages.last().insert(r.integer(QStringLiteral("pageno")), page(r.integer(QStringLiteral("pageno"))));
            ASSERT_FALSE(indexPages.last().isEmpty()) << index.toStdString();
        }
        onFile(work);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            ASSERT_NE(page(it.key()), it.value()) << "the work changed page " << it.key();
        for (int i = 0; i < indexes.size(); ++i) {
            QList<qint64> changed;
            for (auto it = indexPages.at(i).cbegin(); it != indexPages.at(i).cend(); ++it)
                if (page(it.key()) != it.value())
                    changed << it.key();
            ASSERT_EQ(changed.size(), 1) << "the work changed one page of " << indexes.at(i).toStdString();
            before.insert(changed.first(), indexPages.at(i).value(changed.first()));
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            putPage(it.key(), it.value());
    }
    void loseWriteOf(qint64 number, const std::function<void(db::Database &)> &work) { loseWriteOn({number}, {}, work); }
    void loseIndexWriteOf(const QString &index, const std::function<void(db::Database &)> &work) { loseWriteOn({}, {index}, work); }
    // Every row of a table as the engine keeps it: its row id (under a name
    // no column takes), then each column's storage class and bytes,
    // generated ones too, in the order of the row ids.
    QStringList storedRows(const QString &table) const
    {
        auto db = db::Database::open(file());
        QStringList names, terms;
        for (const auto &c : db->query(QStringLiteral("SELECT name FROM pragma_table_xinfo(?)"), {table}))
            names << c.text(QStringLiteral("name"));
        QString rowid;
        for (const QString &n : {QStringLiteral("_rowid_"), QStringLiteral("oid"), QStringLiteral("rowid")})
            if (!names.contains(n, Qt::CaseInsensitive))
                rowid = n;
        terms << rowid;
        for (const QString &n : names)
            terms << QStringLiteral("typeof(\"%1\") || ':' || hex(\"%1\")").arg(n);
        QStringList rows;
        for (const auto &r : db->query(QStringLiteral("SELECT %1 FROM \"%2\" NOT INDEXED ORDER BY 1").arg(terms.join(QStringLiteral(", ")), table))) {
            QStringList values;
            for (const QVariant &v : r.values())
                values << v.toString();
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Two login times (a time of day on a day of this century, as JOB keeps
    // them) whose texts share a digest, the first one found.
    static std::pair<QString, QString> loginTimesOfOneDigest()
    {
        QHash<quint32, QString> seen;
        const QDate first(2001, 1, 1);
        for (qint64 i = 0;; ++i) {
            const QString time = first.addDays(i / 86400).toString(QStringLiteral("yyyy-MM-dd ")) +
                                 QTime(0, 0).addSecs(int(i % 86400)).toString(QStringLiteral("HH:mm:ss"));
            const quint32 digest = db::digest::ofText(time.toUtf8());
            if (seen.contains(digest))
                return {seen.value(digest), time};
            seen.insert(digest, time);
        }
    }
    QStringList indexesOf(const QString &path) const
    {
        QStringList names;
        for (const auto &r : db::Database::open(path)->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name")))
            names << r.text(QStringLiteral("name"));
        return names;
    }
};

// Damage that the page structure alone cannot see, or sees wrong, each
// repaired from the list bar. Every case: the rows, compared whole table by
// table, are what the witnesses show; the message tells each lost row once
// and each row held two ways; the repaired file passes the engine's full
// check and has every index the sound file had; the counters stand where
// they were; the file as it was is kept byte for byte; the next start is
// silent.
TEST_F(RepairWitnessTest, EveryWitnessOfTheFileIsHeard)
{
    const QByteArray sound = bytes();
    const QStringList soundIndexes = indexesOf(file());
    const QList<qint64> jobLeaves = leavesOf(QStringLiteral("JOB"));
    const QList<qint64> archive = leavesOf(QStringLiteral("JOBDETLARCH"));
    const qint64 archiveRoot = rootOf(QStringLiteral("JOBDETLARCH"));
    const qint64 lastLeaf = jobLeaves.last();
    const qint64 middleLeaf = jobLeaves.at(jobLeaves.size() / 2);
    const QList<qint64> middleRows = rowidsOn(middleLeaf);
    const int nextLeafRows = cellsOn(jobLeaves.at(jobLeaves.size() / 2 + 1));
    const QString line = QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, INDOSFILE) "
                                        "SELECT JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY, 0 FROM JOB "
                                        "ORDER BY ID DESC LIMIT 1");

    const QString someLost = someLostLead(), byPages = byPagesLead();
    const QString kept = QStringLiteral("Data files repaired; no record was found missing, but the file as it was before the repair is "
                                        "kept as %1.");
    const QString unsure = QStringLiteral("Data files repaired, but some records may be missing or changed. The file as it was before "
                                          "the repair is kept as %1.");
    // A table of trays with two indexes, one of them unique, whose rows
    // are long enough that a leaf holds three: its last leaf has room for
    // the five short trays added to it.
    const auto makeTrays = [&] {
        onFile([](db::Database &db) {
            db.exec(QStringLiteral("CREATE TABLE TRAYS (ID INTEGER PRIMARY KEY, CODE TEXT, QTY INTEGER, NOTE TEXT)"));
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                   "INSERT INTO TRAYS (CODE, QTY, NOTE) SELECT printf('C%05d', i), i, hex(zeroblob(650)) FROM n"));
            db.exec(QStringLiteral("CREATE UNIQUE INDEX TRAYS$CODE ON TRAYS (CODE)"));
            db.exec(QStringLiteral("CREATE INDEX TRAYS$QTY ON TRAYS (QTY)"));
        });
        m_rows = rowsNow();
    };
    const QString fiveTrays = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                                             "INSERT INTO TRAYS (CODE, QTY) SELECT printf('C9%04d', i), 9000 + i FROM n");
    // The rows on the leaf a case writes over, found as it damages the file
    // ("{leaf}" in what the case expects).
    int leafRows = 0;
    const QString twoWays = QStringLiteral("Data files repaired, but some records are held two ways in the file. The file as it was "
                                           "before the repair is kept as %1.");
    const struct {
        const char *what;
        std::function<void()> damage;
        QString lead;
        QString notRecovered; // "Records not recovered: ..."; "" when nothing is told lost
        QString heldTwoWays;  // the records told held two ways; "" when none
        QString builtAnew;    // the indexes told built anew; "" when none
        QString changed;      // the one table whose rows changed, and how many; "" when none
        bool metAtStart = false; // the engine cannot open the file: the start-up meets the damage and repairs it
        QString notRun = {};  // the schema entries whose text is not the statement that makes them; "" when none
    } cases[] = {
        {"JOB's last leaf as it was before its last four lines went in",
         [&] { loseWriteOf(lastLeaf, [&](db::Database &db) { for (int i = 0; i < 4; ++i) db.exec(line); }); }, someLost,
         QStringLiteral("4 in JOB"), {}, {}, {}},
        {"JOB's last leaf as it was before one line was booked",
         [&] { loseWriteOf(lastLeaf, [&](db::Database &db) { db.exec(line); }); }, someLost, QStringLiteral("1 in JOB"), {}, {}, {}},
        {"a leaf in the middle of JOB as it was before three of its lines went to another employee and two were deleted",
         [&] {
             loseWriteOf(middleLeaf, [&](db::Database &db) {
                 db.exec(QStringLiteral("UPDATE JOB SET EMPLID = (SELECT MAX(EMPLID) FROM JOB) WHERE ID IN (?, ?, ?)"),
                         {middleRows.at(1), middleRows.at(2), middleRows.at(3)});
                 db.exec(QStringLiteral("DELETE FROM JOB WHERE ID IN (?, ?)"), {middleRows.at(5), middleRows.at(6)});
             });
         },
         twoWays, {}, QStringLiteral("5 in JOB"), {}, {}},
        {"one JOB leaf's bytes written over the next leaf",
         [&] { putPage(jobLeaves.at(jobLeaves.size() / 2 + 1), page(middleLeaf)); }, someLost, QStringLiteral("%1 in JOB").arg(nextLeafRows),
         {}, {}, QStringLiteral("JOB -%1").arg(nextLeafRows)},
        {"a link of JOB's root turned to the archive's last leaf, whose own link is lost",
         [&] {
             const int cells = cellsOn(archiveRoot);
             const qint64 leaf = be(readAt((archiveRoot - 1) * kPage + 8, 4), 0, 4);
             ASSERT_EQ(leaf, archive.last());
             writeAt((archiveRoot - 1) * kPage + 8, readAt(childLinkAt(archiveRoot, cells - 1), 4));
             writeAt((archiveRoot - 1) * kPage + 3, QByteArray(1, char(quint8((cells - 1) >> 8))) + char(quint8(cells - 1)));
             const qint64 first = rowidsOn(leaf).first(), last = rowidsOn(leaf).last();
             const int link = linkOfJobRootFor(last);
             ASSERT_LT(link, cellsOn(m_jobRoot));
             ASSERT_GT(first, link > 0 ? keyOf(m_jobRoot, link - 1) : 0);
             setChild(m_jobRoot, link, leaf);
         },
         byPages, {}, {}, {}, {}},
        {"EMPLSTD's root in the schema turned to a leaf of JOB",
         [&] { editSchema(QStringLiteral("rootpage"), QStringLiteral("EMPLSTD"), middleLeaf); }, someLost,
         QStringLiteral("50 on pages that cannot be told to be any one table's"), {}, {}, QStringLiteral("EMPLSTD -50")},
        {"the text of an index in the schema that no longer parses",
         [&] {
             const QString text = schemaText(QStringLiteral("JOB$DATE"));
             ASSERT_TRUE(text.contains(QStringLiteral(" ON ")));
             editSchema(QStringLiteral("sql"), QStringLiteral("JOB$DATE"), QString(text).replace(QStringLiteral(" ON "), QStringLiteral(" NN ")));
         },
         byPages, {}, {}, QStringLiteral("JOB$DATE"), {}, true},
        {"two operations of one key past OPN's unique index",
         [&] {
             const QString text = schemaText(QStringLiteral("OPN$PrimaryKey$pk"));
             editSchema(QStringLiteral("sql"), QStringLiteral("OPN$PrimaryKey$pk"), QString(text).replace(QStringLiteral("UNIQUE "), QString()));
             onFile([](db::Database &db) {
                 db.exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) SELECT DEPTID, OPN, 'Twice', PERCENT, "
                                        "OpCode FROM OPN ORDER BY rowid LIMIT 1"));
             });
             editSchema(QStringLiteral("sql"), QStringLiteral("OPN$PrimaryKey$pk"), text);
             auto db = db::Database::open(file());
             ASSERT_TRUE(db->integrityProblems(true).isEmpty()) << "the quick check passes it";
         },
         someLost, QStringLiteral("1 in OPN"), {}, {}, {}},
        // One index stands alone against its table and the table's six
        // other indexes: the index is the damaged party, built anew; the
        // rows only it names are not kept, and told held two ways.
        {"three JOB lines deleted, and the leaf of JOB$EMPLID that named them as it was before",
         [&] {
             loseIndexWriteOf(QStringLiteral("JOB$EMPLID"), [](db::Database &db) {
                 db.exec(QStringLiteral("DELETE FROM JOB WHERE ID IN (SELECT ID FROM JOB ORDER BY EMPLID, ID LIMIT 3 OFFSET 400)"));
             });
         },
         twoWays, {}, QStringLiteral("3 in JOB"), QStringLiteral("JOB$EMPLID"), QStringLiteral("JOB -3")},
        {"four JOB lines added, and the leaf of JOB$LOGINTIME that took them as it was before",
         [&] { loseIndexWriteOf(QStringLiteral("JOB$LOGINTIME"), [&](db::Database &db) { for (int i = 0; i < 4; ++i) db.exec(line); }); },
         kept, {}, {}, QStringLiteral("JOB$LOGINTIME"), QStringLiteral("JOB +4")},
        // A table with one index: neither outweighs the other, and the rows
        // the index names that the table lacks are told lost.
        {"three stock markups deleted, and the leaf of their one index that named them as it was before",
         [&] {
             onFile([](db::Database &db) {
                 db.exec(QStringLiteral("CREATE TABLE MARKUPS (ID INTEGER PRIMARY KEY, GRADE TEXT, PERCENT REAL)"));
                 db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                        "INSERT INTO MARKUPS (GRADE, PERCENT) SELECT printf('GRADE%04d', i), i * 0.5 FROM n"));
                 db.exec(QStringLiteral("CREATE INDEX MARKUPS$GRADE ON MARKUPS (GRADE)"));
             });
             m_rows = rowsNow();
             loseIndexWriteOf(QStringLiteral("MARKUPS$GRADE"), [](db::Database &db) {
                 db.exec(QStringLiteral("DELETE FROM MARKUPS WHERE ID IN (100, 101, 102)"));
             });
         },
         someLost, QStringLiteral("3 in MARKUPS"), {}, {}, QStringLiteral("MARKUPS -3")},
        // The file's text is data: a view whose text deletes the labour
        // lines is never run, and is named.
        {"a view whose text in the schema is a statement that deletes every labour line",
         [&] {
             onFile([](db::Database &db) { db.exec(QStringLiteral("CREATE VIEW LATEJOBS AS SELECT JOB, DATE FROM JOB")); });
             editSchema(QStringLiteral("sql"), QStringLiteral("LATEJOBS"), QStringLiteral("DELETE FROM JOB"));
         },
         byPages, {}, {}, {}, {}, true, QStringLiteral("LATEJOBS")},
        // A trigger of the shop's own stands while the repair makes OPN's
        // missing unique index, which drops an operation given twice: the
        // trigger does not fire within the repair (its log stays empty), and
        // the index that lost a row is not said to have lost none.
        {"OPN without its unique index, an operation's key given twice, and a trigger that logs what leaves OPN",
         [&] {
             onFile([](db::Database &db) {
                 db.exec(QStringLiteral("DROP INDEX \"OPN$PrimaryKey$pk\""));
                 db.exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) SELECT DEPTID, OPN, 'Twice', PERCENT, "
                                        "OpCode FROM OPN ORDER BY rowid LIMIT 1"));
                 db.exec(QStringLiteral("CREATE TABLE OPNLOG (ID INTEGER PRIMARY KEY, OPN TEXT)"));
                 db.exec(QStringLiteral("CREATE TRIGGER OPN_GONE AFTER DELETE ON OPN BEGIN INSERT INTO OPNLOG (OPN) VALUES (old.OPN); END"));
             });
         },
         someLost, QStringLiteral("1 in OPN"), {}, {}, {}},
        // The witnesses weighed as each can speak. A page that cannot be
        // read is no witness: the table says nothing of the rows its leaf
        // written over held, and the index put back is no majority against
        // the other; every row of the leaf is told lost, no index outvoted.
        {"five trays added, the leaf of TRAYS$CODE that took them as it was before, and the table's leaf holding them written over",
         [&] {
             makeTrays();
             loseIndexWriteOf(QStringLiteral("TRAYS$CODE"), [&](db::Database &db) {
                 db.exec(fiveTrays);
                 m_rows = rowsNow();
             });
             const qint64 last = leavesOf(QStringLiteral("TRAYS")).last();
             leafRows = cellsOn(last);
             ASSERT_GT(leafRows, 5);
             overwrite((last - 1) * kPage, kPage);
         },
         someLost, QStringLiteral("{leaf} in TRAYS"), {}, {}, QStringLiteral("TRAYS -{leaf}")},
        // Indexes that cannot witness rows by their numbers (a partial one,
        // one over an expression, one of a table without row numbers): the
        // check's word on them is answered by no witness, and no index is
        // said to have been built anew without loss.
        {"five plates added and the table's leaf that took them as it was before, its indexes partial and over an expression",
         [&] {
             onFile([](db::Database &db) {
                 db.exec(QStringLiteral("CREATE TABLE PLATES (ID INTEGER PRIMARY KEY, SIZE TEXT, QTY INTEGER, NOTE TEXT)"));
                 db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                        "INSERT INTO PLATES (SIZE, QTY, NOTE) SELECT printf('S%03d', i), i, hex(zeroblob(650)) FROM n"));
                 db.exec(QStringLiteral("CREATE INDEX PLATES$OPEN ON PLATES (SIZE) WHERE QTY > 0"));
                 db.exec(QStringLiteral("CREATE INDEX PLATES$LOWER ON PLATES (lower(SIZE))"));
             });
             m_rows = rowsNow();
             loseWriteOf(leavesOf(QStringLiteral("PLATES")).last(), [](db::Database &db) {
                 db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                                        "INSERT INTO PLATES (SIZE, QTY) SELECT printf('S9%02d', i), i FROM n"));
             });
         },
         unsure, {}, {}, {}, {}},
        {"five prices added and the leaf of a price list without row numbers that took them as it was before, beside its index",
         [&] {
             onFile([](db::Database &db) {
                 db.exec(QStringLiteral("CREATE TABLE PRICES (ITEM TEXT PRIMARY KEY, PRICE REAL, NOTE TEXT) WITHOUT ROWID"));
                 db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                        "INSERT INTO PRICES SELECT printf('ITEM%03d', i), i * 1.25, hex(zeroblob(600)) FROM n"));
                 db.exec(QStringLiteral("CREATE INDEX PRICES$PRICE ON PRICES (PRICE)"));
             });
             m_rows = rowsNow();
             loseWriteOf(leavesOf(QStringLiteral("PRICES")).last(), [](db::Database &db) {
                 db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
                                        "INSERT INTO PRICES (ITEM, PRICE) SELECT printf('ITEM9%02d', i), i FROM n"));
             });
         },
         unsure, {}, {}, {}, {}},
        // A unique index over rows a stale leaf brings back: the row both
        // indexes name is kept, the one the table alone holds (deleted
        // since) is not, and is told.
        {"a tray deleted and another given its code, and the table's leaf that held the first as it was before",
         [&] {
             makeTrays();
             const qint64 first = leavesOf(QStringLiteral("TRAYS")).first();
             const qint64 gone = rowidsOn(first).at(1);
             loseWriteOf(first, [&](db::Database &db) {
                 const QString code = db.scalar(QStringLiteral("SELECT CODE FROM TRAYS WHERE ID = ?"), {gone}).toString();
                 db.exec(QStringLiteral("DELETE FROM TRAYS WHERE ID = ?"), {gone});
                 db.exec(QStringLiteral("INSERT INTO TRAYS (CODE, QTY) VALUES (?, 9999)"), {code});
                 m_rows = rowsNow();
             });
         },
         someLost, QStringLiteral("1 in TRAYS"), {}, {}, {}},
        // The row the engine's check names is compared value by value: two
        // login times that share a digest are still two values.
        {"a line's login time changed to another of the same digest, and the leaf of JOB that held it as it was before",
         [&] {
             const auto [was, is] = loginTimesOfOneDigest();
             const qint64 row = middleRows.at(4);
             onFile([&](db::Database &db) { db.exec(QStringLiteral("UPDATE JOB SET LOGINTIME = ? WHERE ID = ?"), {was, row}); });
             m_rows = rowsNow();
             loseWriteOf(middleLeaf, [&](db::Database &db) {
                 db.exec(QStringLiteral("UPDATE JOB SET LOGINTIME = ? WHERE ID = ?"), {is, row});
             });
         },
         twoWays, {}, QStringLiteral("1 in JOB"), {}, {}},
        // A write lost on two pages, the table's and one index's: the other
        // index is outvoted and built anew, and the rows only it names are
        // told, never dropped in silence.
        {"five trays added, and the table's leaf and the leaf of TRAYS$CODE that took them as they were before",
         [&] {
             makeTrays();
             loseWriteOn({leavesOf(QStringLiteral("TRAYS")).last()}, {QStringLiteral("TRAYS$CODE")},
                         [&](db::Database &db) { db.exec(fiveTrays); });
         },
         twoWays, {}, QStringLiteral("5 in TRAYS"), QStringLiteral("TRAYS$QTY"), {}},
    };
    const QMap<QString, QStringList> soundRows = m_rows;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBack(sound);
        m_rows = soundRows;
        c.damage();
        // Every index of the sound file, and those the damage added.
        QStringList indexes = soundIndexes;
        try {
            indexes += indexesOf(file());
        } catch (const db::DbError &) {
        }
        indexes.removeDuplicates();
        indexes.sort();
        // The counter as the damaged file holds it (as it was, where the engine cannot read the file).
        qint64 counter = m_jobCounter;
        try {
            counter = db::Database::open(file())->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'JOB'")).toLongLong();
        } catch (const db::DbError &) {
        }

        if (c.metAtStart) {
            m_found = bytes();
            ASSERT_EQ(start(), StartupOutcome::Running) << told();
        } else {
            repairFromTheListBar();
        }
        expectTheFileAsFoundKept(c.lead);
        const QString said = QString::fromStdString(told());
        const QString leaf = QString::number(leafRows);
        if (c.notRecovered.isEmpty())
            EXPECT_FALSE(said.contains(QStringLiteral("Records not recovered"))) << told();
        else
            EXPECT_TRUE(said.contains(QStringLiteral("\n\nRecords not recovered: %1.\n\n").arg(QString(c.notRecovered).replace(QStringLiteral("{leaf}"), leaf))))
                << told();
        if (c.heldTwoWays.isEmpty())
            EXPECT_FALSE(said.contains(QStringLiteral("two ways, its table"))) << told();
        else
            EXPECT_TRUE(said.contains(QStringLiteral("check them: %1.\n\n").arg(c.heldTwoWays))) << told();
        if (c.builtAnew.isEmpty())
            EXPECT_FALSE(said.contains(QStringLiteral("built anew"))) << told();
        else
            EXPECT_TRUE(said.contains(QStringLiteral("which lost none by it: %1.\n\n").arg(c.builtAnew))) << told();
        if (c.notRun.isEmpty())
            EXPECT_FALSE(said.contains(QStringLiteral("it was not run"))) << told();
        else
            EXPECT_TRUE(said.contains(QStringLiteral("it was not run, and they were not made: %1.\n\n").arg(c.notRun))) << told();
        const QString changed = QString::fromStdString(changes(rowsBefore(), rowsNow()));
        EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), QString(c.changed).replace(QStringLiteral("{leaf}"), leaf).toStdString())
            << changed.toStdString();
        EXPECT_FALSE(changed.contains(QLatin1Char('\n'))) << "more than one table changed: " << changed.toStdString();
        EXPECT_EQ(fullCheck(), "");
        EXPECT_EQ(indexesOf(file()).join(QStringLiteral(", ")).toStdString(), indexes.join(QStringLiteral(", ")).toStdString());
        EXPECT_GE(db::Database::open(file())->scalar(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'JOB'")).toLongLong(),
                  counter);

        ASSERT_EQ(start(), StartupOutcome::Running) << told();
        EXPECT_EQ(told(), "");
    }
}

// Tables of a shop's own beside the program's, each of a kind the engine
// keeps in its own way, and one leaf written over: of the table itself, or
// of JOB beside it. Every row of the table that the damage left whole comes
// back as the file held it, its row id and each value's storage class and
// bytes; only the rows of the leaf written over are lost, and told, under
// their own table; no row is told held two ways.
TEST_F(RepairWitnessTest, EveryRowComesBackAsTheFileHeldIt)
{
    const QString rows600 = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ");
    const struct {
        const char *what;
        QString table;
        QStringList statements; // that make the table and fill it
        bool ownLeaf;           // a leaf of the table is written over; else one of JOB
    } cases[] = {
        {"text whose bytes are not UTF-8, a zero byte among them", QStringLiteral("NOTES"),
         {QStringLiteral("CREATE TABLE NOTES (ID INTEGER PRIMARY KEY, BODY TEXT, TAG TEXT)"),
          rows600.arg(600) + QStringLiteral("INSERT INTO NOTES (BODY, TAG) SELECT printf('note %04d of the press room floor', i), "
                                            "printf('T%03d', i % 50) FROM n"),
          QStringLiteral("UPDATE NOTES SET BODY = CAST(X'C328FF00' || CAST(printf('%d', ID) AS BLOB) AS TEXT) WHERE ID % 75 = 0"),
          QStringLiteral("CREATE INDEX NOTES$TAG ON NOTES (TAG)")},
         true},
        {"a stored and a virtual generated column, and a column added since half the rows were written", QStringLiteral("SITES"),
         {QStringLiteral("CREATE TABLE SITES (ID INTEGER PRIMARY KEY, A INTEGER, SITE INTEGER GENERATED ALWAYS AS (A * 4) STORED, "
                         "AREA INTEGER GENERATED ALWAYS AS (A + 1) VIRTUAL, B TEXT)"),
          rows600.arg(500) + QStringLiteral("INSERT INTO SITES (A, B) SELECT i, printf('site %04d of the bindery', i) FROM n"),
          QStringLiteral("ALTER TABLE SITES ADD COLUMN NOTE TEXT DEFAULT 'none'"),
          rows600.arg(500) + QStringLiteral("INSERT INTO SITES (A, B, NOTE) SELECT 500 + i, printf('site %04d', 500 + i), "
                                            "printf('added %d', i) FROM n"),
          QStringLiteral("CREATE INDEX SITES$A ON SITES (A)")},
         true},
        {"a column named rowid, beside row ids with gaps", QStringLiteral("TALLY"),
         {QStringLiteral("CREATE TABLE TALLY (rowid TEXT, QTY INTEGER, NOTE TEXT)"),
          rows600.arg(800) + QStringLiteral("INSERT INTO TALLY SELECT printf('R%04d', 1000 - i), 3 * i, printf('tally of sheet %d', i) FROM n"),
          QStringLiteral("DELETE FROM TALLY WHERE _rowid_ % 10 = 0"), QStringLiteral("CREATE INDEX TALLY$QTY ON TALLY (QTY)")},
         true},
        {"an INTEGER PRIMARY KEY DESC, which is no row id, Null in half the rows", QStringLiteral("RANKS"),
         {QStringLiteral("CREATE TABLE RANKS (ID INTEGER PRIMARY KEY DESC, NAME TEXT)"),
          rows600.arg(700) + QStringLiteral("INSERT INTO RANKS (ID, NAME) SELECT CASE WHEN i % 2 THEN NULL ELSE 7 * i END, "
                                            "printf('rank %04d of the finishing line', i) FROM n"),
          QStringLiteral("CREATE INDEX RANKS$NAME ON RANKS (NAME)")},
         true},
        {"blobs in a TEXT column", QStringLiteral("LABELS"),
         {QStringLiteral("CREATE TABLE LABELS (ID INTEGER PRIMARY KEY, LABEL TEXT, QTY INTEGER)"),
          rows600.arg(600) + QStringLiteral("INSERT INTO LABELS (LABEL, QTY) SELECT CASE WHEN i % 9 = 0 THEN CAST(printf('label %d', i) AS BLOB) "
                                            "ELSE printf('label %d for the cutter', i) END, i FROM n"),
          QStringLiteral("CREATE INDEX LABELS$QTY ON LABELS (QTY)")},
         true},
        {"the lowest and highest row ids, in a table the damage never touched", QStringLiteral("EDGES"),
         {QStringLiteral("CREATE TABLE EDGES (X INTEGER, Y TEXT)"),
          QStringLiteral("INSERT INTO EDGES (rowid, X, Y) VALUES (-9223372036854775808, 1, 'lowest'), (-1, 2, 'minus one'), "
                         "(0, 3, 'nought'), (9223372036854775807, 4, 'highest')")},
         false},
        {"an index after a generated column, in a table the damage never touched", QStringLiteral("GAUGES"),
         {QStringLiteral("CREATE TABLE GAUGES (ID INTEGER PRIMARY KEY, W REAL, H REAL, AREA REAL GENERATED ALWAYS AS (W * H) VIRTUAL, CODE TEXT)"),
          rows600.arg(600) + QStringLiteral("INSERT INTO GAUGES (W, H, CODE) SELECT i * 0.5, 11, printf('G%04d', i) FROM n"),
          QStringLiteral("CREATE INDEX GAUGES$CODE ON GAUGES (CODE)"), QStringLiteral("CREATE INDEX GAUGES$AREA ON GAUGES (AREA)")},
         false},
        {"a column named rowid and an index, in a table the damage never touched", QStringLiteral("TALLY"),
         {QStringLiteral("CREATE TABLE TALLY (rowid TEXT, QTY INTEGER, NOTE TEXT)"),
          rows600.arg(800) + QStringLiteral("INSERT INTO TALLY SELECT printf('R%04d', 1000 - i), 3 * i, printf('tally of sheet %d', i) FROM n"),
          QStringLiteral("DELETE FROM TALLY WHERE _rowid_ % 10 = 0"), QStringLiteral("CREATE INDEX TALLY$QTY ON TALLY (QTY)")},
         false},
    };
    const QByteArray sound = bytes();
    const QMap<QString, QStringList> soundRows = m_rows;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        putBack(sound);
        onFile([&](db::Database &db) {
            for (const QString &sql : c.statements)
                db.exec(sql);
        });
        m_rows = rowsNow();
        const QStringList before = storedRows(c.table);
        const QString damaged = c.ownLeaf ? c.table : QStringLiteral("JOB");
        const QList<qint64> leaves = leavesOf(damaged);
        ASSERT_GE(leaves.size(), c.ownLeaf ? 3 : 1);
        const qint64 leaf = leaves.at(leaves.size() * 2 / 3);
        const QList<qint64> onLeaf = rowidsOn(leaf);
        overwrite((leaf - 1) * kPage, kPage);

        repairFromTheListBar();
        expectTheFileAsFoundKept(someLostLead());
        const QString said = QString::fromStdString(told());
        EXPECT_TRUE(said.contains(QStringLiteral("\n\nRecords not recovered: %1 in %2.\n\n").arg(onLeaf.size()).arg(damaged))) << told();
        EXPECT_FALSE(said.contains(QStringLiteral("two ways"))) << told();
        // The table's rows as they were, less those of the leaf written over.
        QStringList expected = before;
        if (c.ownLeaf)
            expected.removeIf([&](const QString &r) { return onLeaf.contains(r.section(QLatin1Char('|'), 0, 0).toLongLong()); });
        ASSERT_EQ(expected.size(), before.size() - (c.ownLeaf ? onLeaf.size() : 0));
        const QStringList now = storedRows(c.table);
        EXPECT_EQ(now.size(), expected.size());
        for (int i = 0, shown = 0; i < std::max(now.size(), expected.size()) && shown < 3; ++i)
            if (now.value(i) != expected.value(i)) {
                ADD_FAILURE() << "row " << i << " is " << now.value(i).toStdString() << ", was " << expected.value(i).toStdString();
                ++shown;
            }
        const QString changed = QString::fromStdString(changes(rowsBefore(), rowsNow()));
        EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), QStringLiteral("%1 -%2").arg(damaged).arg(onLeaf.size()).toStdString())
            << changed.toStdString();
        EXPECT_FALSE(changed.contains(QLatin1Char('\n'))) << "more than one table changed: " << changed.toStdString();
        EXPECT_EQ(fullCheck(), "");

        ASSERT_EQ(start(), StartupOutcome::Running) << told();
        EXPECT_EQ(told(), "");
    }
    m_rows = soundRows;
}

// A client's long note runs over overflow pages; its chain turned back on
// itself reads without an error to the engine, as other text. The client is
// never carried over with that text: it is told lost, and the file kept.
TEST_F(RepairWitnessTest, ARowWhoseTextCannotBeReadWholeIsNeverCarriedOverAsIfWhole)
{
    onFile([](db::Database &db) {
        db.exec(QStringLiteral("UPDATE CLIENT SET NOTES = ? WHERE rowid = (SELECT MIN(rowid) FROM CLIENT)"), {QString(20000, QLatin1Char('n'))});
    });
    QList<qint64> chain;
    for (const auto &r : db::Database::open(file())->query(
             QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'CLIENT' AND pagetype = 'overflow' ORDER BY path")))
        chain << r.integer(QStringLiteral("pageno"));
    ASSERT_GE(chain.size(), 4);
    // The third page of the chain leads back to the second.
    QByteArray next(4, '\0');
    for (int i = 0; i < 4; ++i)
        next[i] = char(quint8(chain.at(1) >> (8 * (3 - i))));
    writeAt((chain.at(2) - 1) * kPage, next);
    const QMap<QString, QStringList> before = rowsNow();

    repairFromTheListBar();
    expectTheFileAsFoundKept(someLostLead());
    EXPECT_TRUE(QString::fromStdString(told()).contains(QStringLiteral("\n\nRecords not recovered: 1 in CLIENT.\n\n"))) << told();
    // The client with the long note is gone, and with it only that client:
    // no note was carried over changed.
    const QString changed = QString::fromStdString(changes(before, rowsNow()));
    EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), "CLIENT -1") << changed.toStdString();
    EXPECT_FALSE(changed.contains(QLatin1Char('\n'))) << changed.toStdString();
    EXPECT_EQ(fullCheck(), "");

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
}

// A table of the shop's own beside the program's (a price list keyed
// without row numbers), one whose column names hold what text placeholders
// are made of, a view and a trigger of its own, a full-text index (a
// virtual table, its data in tables of its own): a repair of damage
// elsewhere keeps every row of these tables and makes the view, the
// trigger and the full-text index again, which finds what it found. What
// cannot be made again is named under its own kind: an index over a
// collation the engine does not know, and a virtual table whose module it
// does not know, with the tables that held its data, left out.
TEST_F(RepairWitnessTest, WhatNoDamageTouchedStandsWhateverItsKind)
{
    onFile([](db::Database &db) {
        db.exec(QStringLiteral("CREATE TABLE PRICELIST (ITEM TEXT PRIMARY KEY, PRICE REAL) WITHOUT ROWID"));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                               "INSERT INTO PRICELIST SELECT printf('ITEM%04d', i), i * 1.25 FROM n"));
        db.exec(QStringLiteral("CREATE VIEW LATEJOBS AS SELECT JOB, DATE FROM JOB WHERE LOGOUTTIME > '1899-12-30 18:00:00'"));
        db.exec(QStringLiteral("CREATE TRIGGER PRICELIST_LOG AFTER INSERT ON PRICELIST BEGIN SELECT 1; END"));
        db.exec(QStringLiteral("CREATE TABLE MARKUPS (ID INTEGER PRIMARY KEY, \"Markup%1\" REAL, \"Markup2\" REAL, \"Note %2\" TEXT)"));
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                               "INSERT INTO MARKUPS (\"Markup%1\", \"Markup2\", \"Note %2\") SELECT i * 0.25, i * 0.5, printf('note %d', i) FROM n"));
        db.exec(QStringLiteral("CREATE INDEX \"MARKUPS$Markup%1\" ON MARKUPS (\"Markup%1\", \"Note %2\")"));
        db.exec(QStringLiteral("CREATE INDEX \"MARKUPS$Note\" ON MARKUPS (\"Note %2\" COLLATE NOCASE)"));
        for (const char *name : {"DOCS", "SCRAPS"}) {
            db.exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(TITLE, BODY)").arg(QLatin1String(name)));
            db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO %1 (TITLE, BODY) "
                                   "SELECT printf('%1 ticket %d', i), printf('press run %d for client %d', i, i % 17) FROM n")
                        .arg(QLatin1String(name)));
        }
    });
    QMap<QString, QStringList> before = rowsNow();
    const auto found = [&] { return db::Database::open(file())->scalar(QStringLiteral("SELECT count(*) FROM DOCS WHERE DOCS MATCH 'press AND client'")).toInt(); };
    const int foundBefore = found();
    ASSERT_GT(foundBefore, 0);
    // The index's collation and the second full-text index's module, as a
    // program with its own of each would leave them.
    editSchema(QStringLiteral("sql"), QStringLiteral("MARKUPS$Note"), QStringLiteral("CREATE INDEX \"MARKUPS$Note\" ON MARKUPS (\"Note %2\" COLLATE SHOPORDER)"));
    editSchema(QStringLiteral("sql"), QStringLiteral("SCRAPS"), QStringLiteral("CREATE VIRTUAL TABLE SCRAPS USING shopindex(TITLE, BODY)"));
    // The tables that keep its data, in the order the file names them.
    QStringList scraps;
    for (const auto &r : db::Database::open(file())->query(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'SCRAPS!_%' ESCAPE '!' "
                                                                          "ORDER BY rowid")))
        scraps << r.text(QStringLiteral("name"));
    ASSERT_GT(scraps.size(), 3);
    for (const QString &t : scraps + QStringList{QStringLiteral("SCRAPS")})
        ASSERT_EQ(before.remove(t.toUpper()), 1) << t.toStdString();
    const qint64 leaf = leavesOf(QStringLiteral("JOB")).at(2);
    const int onLeaf = cellsOn(leaf);
    overwrite((leaf - 1) * kPage, kPage);

    repairFromTheListBar();
    expectTheFileAsFoundKept(someLostLead());
    const QString said = QString::fromStdString(told());
    EXPECT_TRUE(said.contains(QStringLiteral("\n\nRecords not recovered: %1 in JOB.\n\n").arg(onLeaf))) << told();
    EXPECT_TRUE(said.contains(QStringLiteral("\n\nThese indexes could not be made again: MARKUPS$Note.\n\n"))) << told();
    EXPECT_TRUE(said.contains(QStringLiteral("\n\nThese virtual tables of the file could not be made again: SCRAPS. The tables that held the data "
                                             "of a virtual table not made were left out: %1.\n\n")
                                  .arg(scraps.join(QStringLiteral(", ")))))
        << told();
    EXPECT_FALSE(said.contains(QStringLiteral("views and triggers"))) << told();
    EXPECT_FALSE(said.contains(QStringLiteral("it was not run"))) << told();
    // The one change: the lines of the leaf written over. The price list
    // holds its 400 rows, the markups their 50, the full-text index its 300
    // and its data as it was.
    const QString changed = QString::fromStdString(changes(before, rowsNow()));
    EXPECT_EQ(changed.section(QLatin1Char(':'), 0, 0).toStdString(), QStringLiteral("JOB -%1").arg(onLeaf).toStdString())
        << changed.toStdString();
    EXPECT_FALSE(changed.contains(QLatin1Char('\n'))) << changed.toStdString();
    EXPECT_EQ(found(), foundBefore);
    auto db = db::Database::open(file());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('LATEJOBS', 'PRICELIST_LOG')")).toInt(), 2);
    EXPECT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM LATEJOBS")).toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE 'SCRAPS%'")).toInt(), 0);
    db.reset();
    EXPECT_EQ(fullCheck(), "");

    ASSERT_EQ(start(), StartupOutcome::Running) << told();
    EXPECT_EQ(told(), "");
}

} // namespace
