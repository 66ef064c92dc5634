// Opening files, values on the way in and out, transactions and the
// presence lock that tells an exclusive open whether others are in.
#include "TestServices.h"
#include "platform/db/Database.h"
#include "platform/db/OleDate.h"

#include <QFile>
#include <QFileInfo>

using namespace dk::db;

namespace {

// Each test starts from a fresh e.db holding table T. In T, K is a required text of 4 characters
// indexed as PrimaryKey, D is a date-time and B is a yes/no flag.
class EngineTest : public dk::test::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        auto db = Database::create(path("e.db"));
        TableDef t;
        t.name = QStringLiteral("T");
        t.fields = {FieldDef::text("K", 4).req(), FieldDef::of("D", FieldType::DateTime), FieldDef::of("B", FieldType::YesNo)};
        t.indexes = {IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("K")}, true}};
        db->createTable(t);
    }
};

// Runs f and returns the number of the DbError it throws, or 0 if it throws none; any other
// exception passes through.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

TEST_F(EngineTest, MissingFileIsAnErrorAndNothingIsCreated)
{
    EXPECT_EQ(errorOf([&] { Database::open(path("none.db")); }), err::FileNotFound);
    // Opening a missing file must not create that file as a side effect.
    EXPECT_FALSE(QFileInfo::exists(path("none.db")));
}

TEST_F(EngineTest, FileThatIsNotADatabaseIsRefused)
{
    // An empty file, plain text and 4096 bytes of 0xFF are each refused as NotADatabase.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("hello world, not a database at all........"), QByteArray(4096, '\xff')}) {
        QFile f(path("junk.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        EXPECT_EQ(errorOf([&] { Database::open(path("junk.db")); }), err::NotADatabase);
    }
}

TEST_F(EngineTest, CreateRefusesAnExistingFile)
{
    EXPECT_NE(errorOf([&] { Database::create(path("e.db")); }), 0);
}

TEST_F(EngineTest, DatesAndFlagsHaveOneStorageForm)
{
    auto db = Database::open(path("e.db"));
    // Date-times are stored as 'yyyy-MM-dd HH:mm:ss' text. A date alone gets midnight, a time
    // alone gets 1899-12-30, and true is stored as 1.
    db->exec(QStringLiteral("INSERT INTO T (K, D, B) VALUES (?, ?, ?)"), {"dt", QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9)), true});
    db->exec(QStringLiteral("INSERT INTO T (K, D, B) VALUES (?, ?, ?)"), {"d", QDate(2007, 8, 27), false});
    db->exec(QStringLiteral("INSERT INTO T (K, D) VALUES (?, ?)"), {"t", QTime(7, 30)});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT D FROM T WHERE K = 'dt'")).toString(), QStringLiteral("2007-08-27 14:05:09"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT D FROM T WHERE K = 'd'")).toString(), QStringLiteral("2007-08-27 00:00:00"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT D FROM T WHERE K = 't'")).toString(), QStringLiteral("1899-12-30 07:30:00"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT B FROM T WHERE K = 'dt'")).toInt(), 1);
    // Row 't' never set B, and flag() reads that null as false.
    const Row r = *db->first(QStringLiteral("SELECT * FROM T WHERE K = ?"), {"t"});
    EXPECT_EQ(r.time("D"), QTime(7, 30));
    EXPECT_FALSE(r.flag("B"));
    // Dates compare in order as stored.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE D >= ?"), {QDate(2007, 8, 27)}).toInt(), 2);
}

TEST(OleDateTest, DaysCountFromTheTimeOnlyDayWithTheTimeAsTheFraction)
{
    // Days count from timeOnlyDay(), with the time of day as the fraction. For example, 18:00 is
    // 18/24 = 0.75, and 06:00 on 2000-01-01 is 36526 + 0.25.
    const struct { QDateTime at; double days; } cases[] = {
        {QDateTime(timeOnlyDay(), QTime(0, 0)), 0.0},
        {QDateTime(timeOnlyDay(), QTime(18, 0)), 0.75},
        {QDateTime(QDate(1900, 3, 1), QTime(0, 0)), 61.0},
        {QDateTime(QDate(2000, 1, 1), QTime(6, 0)), 36526.25},
        {QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9)), 39321.0 + (14 * 3600 + 5 * 60 + 9) / 86400.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(oleDate(c.at), c.days) << c.at.toString(Qt::ISODate).toStdString();
    // The last moment of a day stays below the next day.
    EXPECT_LT(oleDate(QDateTime(QDate(2007, 8, 27), QTime(23, 59, 59, 999))), 39322.0);
}

TEST_F(EngineTest, OrIgnoreSkipsRefusedRowsAndKeepsTheRest)
{
    auto db = Database::open(path("e.db"));
    db->exec(QStringLiteral("INSERT INTO T (K) VALUES ('A')"));
    TableDef src;
    src.name = QStringLiteral("SRC");
    src.fields = {FieldDef::text("K", 10).zeroLength()};
    db->createTable(src);
    for (const char *k : {"A", "B", "TOOLONGKEY", "", "C"})
        db->exec(QStringLiteral("INSERT INTO SRC (K) VALUES (?)"), {k});
    // Of the five source keys only B and C go in. 'A' is already in T, 'TOOLONGKEY' exceeds K's 4
    // characters, and the empty text is refused by T's K, which unlike SRC's has no zeroLength().
    // exec() returns the 2 rows inserted.
    const int n = db->exec(QStringLiteral("INSERT OR IGNORE INTO T (K) SELECT K FROM SRC"));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 3);
}

TEST_F(EngineTest, InnerTransactionRollsBackAloneOuterOneCommits)
{
    auto db = Database::open(path("e.db"));
    {
        Transaction outer(*db);
        db->exec(QStringLiteral("INSERT INTO T (K) VALUES ('A')"));
        {
            Transaction inner(*db);
            db->exec(QStringLiteral("INSERT INTO T (K) VALUES ('B')"));
        } // rolled back
        outer.commit();
    }
    // A second connection reads only what was committed, which is A. The inner transaction ended
    // without commit and undid B alone, and the depth is back to 0 once both have closed.
    auto other = Database::open(path("e.db"));
    EXPECT_EQ(other->scalar(QStringLiteral("SELECT group_concat(K) FROM T")).toString(), QStringLiteral("A"));
    EXPECT_EQ(db->transactionDepth(), 0);
}

TEST_F(EngineTest, ExclusiveOpenIsRefusedWhileOthersAreIn)
{
    {
        auto shared = Database::open(path("e.db"));
        // The shared open is still alive inside this block, so the exclusive open is refused.
        EXPECT_EQ(errorOf([&] { Database::open(path("e.db"), Database::Mode::Exclusive); }), err::OpenedExclusively);
    }
    auto excl = Database::open(path("e.db"), Database::Mode::Exclusive);
    // The exclusive holder in turn shuts out a shared open until close() releases it.
    EXPECT_EQ(errorOf([&] { Database::open(path("e.db")); }), err::OpenedExclusively);
    excl->close();
    EXPECT_NO_THROW(Database::open(path("e.db")));
}

TEST_F(EngineTest, TextComparesWithoutRegardToCase)
{
    auto db = Database::open(path("e.db"));
    db->exec(QStringLiteral("INSERT INTO T (K) VALUES ('abc')"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM T WHERE K = 'ABC'")).toInt(), 1);
}

TEST_F(EngineTest, AttachedFileIsReadThroughItsAlias)
{
    auto db = Database::open(path("e.db"));
    db->exec(QStringLiteral("INSERT INTO T (K) VALUES ('a')"));
    auto tmp = Database::create(path("tmp.db"));
    // tmp has no table T of its own, so the unqualified name is read from the attached e.db.
    tmp->attach(path("e.db"), QStringLiteral("main_db"));
    EXPECT_EQ(tmp->scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
}

TEST_F(EngineTest, ScanReadsRowsInPlaceWithBoundValues)
{
    auto db = Database::open(path("e.db"));
    db->exec(QStringLiteral("INSERT INTO T (K, D, B) VALUES (?, ?, ?)"), {QStringLiteral("a"), QDateTime(QDate(2026, 1, 5), QTime(7, 30)), true});
    db->exec(QStringLiteral("INSERT INTO T (K, D, B) VALUES (?, ?, ?)"), {QStringLiteral("b\u00e9"), QDateTime(QDate(2026, 2, 1), QTime(0, 0)), false});
    db->exec(QStringLiteral("INSERT INTO T (K) VALUES ('c')"));
    // A date is bound in its storage form, so a range finds its rows.
    QStringList seen;
    // The date-time is bound in its text storage form, so D >= ? keeps a and bé and skips c, whose
    // D is null. text() gives UTF-8 bytes that are decoded here.
    db->scan(QStringLiteral("SELECT K, D, B FROM T WHERE D >= ? ORDER BY K"), {QDateTime(QDate(2026, 1, 5), QTime(7, 30))},
             [&](const ScanRow &r) {
                 EXPECT_EQ(r.size(), 3);
                 seen << QString::fromUtf8(r.text(0)) + QLatin1Char('|') + QString::fromUtf8(r.text(1)) + QLatin1Char('|')
                             + QString::number(r.integer(2));
                 return true;
             });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a|2026-01-05 07:30:00|1"), QStringLiteral("b\u00e9|2026-02-01 00:00:00|0")}));
    // Nulls read as null, empty and 0; the visitor stops the scan.
    int visits = 0;
    // Sorted descending, the first row is c, with null D and B; returning false ends the scan
    // after that one visit.
    db->scan(QStringLiteral("SELECT D, B FROM T ORDER BY K DESC"), {}, [&](const ScanRow &r) {
        ++visits;
        EXPECT_TRUE(r.isNull(0));
        EXPECT_TRUE(r.text(0).isEmpty());
        EXPECT_TRUE(r.text(0).isNull());
        EXPECT_EQ(r.number(1), 0);
        return false;
    });
    EXPECT_EQ(visits, 1);
    // An empty text is empty but not null: the text alone tells them apart.
    db->scan(QStringLiteral("SELECT '' AS E"), {}, [&](const ScanRow &r) {
        EXPECT_FALSE(r.isNull(0));
        EXPECT_TRUE(r.text(0).isEmpty());
        EXPECT_FALSE(r.text(0).isNull());
        return true;
    });
    // Engine errors are thrown as the other statements throw them.
    EXPECT_EQ(errorOf([&] { db->scan(QStringLiteral("SELECT NOPE FROM T"), {}, [](const ScanRow &) { return true; }); }), err::NoSuchField);
    EXPECT_EQ(errorOf([&] { db->scan(QStringLiteral("SELECT * FROM NOPE"), {}, [](const ScanRow &) { return true; }); }), err::NoSuchTable);
}

} // namespace
