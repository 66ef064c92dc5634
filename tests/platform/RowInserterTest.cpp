// Inserts built from code-given names: one row, and many rows prepared once
// inside the caller's transaction.
#include "TestServices.h"

#include "platform/db/Database.h"
#include "platform/db/RowInserter.h"

using namespace dk;
using namespace dk::db;

namespace {

TEST(InsertSql, MarksOneValuePerColumnForEachRow)
{
    // Each column is double-quoted and an embedded quote is doubled ("we\"ird" becomes "we""ird"),
    // so keywords such as DESC work as names. A row count of 0 gives the same single group as 1.
    const struct { QStringList columns; int rows; const char *sql; } cases[] = {
        {{"A"}, 1, "INSERT INTO T (\"A\") VALUES (?)"},
        {{"A", "DESC"}, 1, "INSERT INTO T (\"A\", \"DESC\") VALUES (?, ?)"},
        {{"A", "B"}, 3, "INSERT INTO T (\"A\", \"B\") VALUES (?, ?), (?, ?), (?, ?)"},
        {{"A", "B"}, 0, "INSERT INTO T (\"A\", \"B\") VALUES (?, ?)"},
        {{"we\"ird"}, 1, "INSERT INTO T (\"we\"\"ird\") VALUES (?)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(insertSql(QStringLiteral("T"), c.columns, c.rows), QString::fromLatin1(c.sql)) << c.sql;
    EXPECT_EQ(placeholders(0), QString());
    EXPECT_EQ(placeholders(1), QStringLiteral("?"));
    EXPECT_EQ(placeholders(3), QStringLiteral("?, ?, ?"));
}

class RowInserterTest : public test::ServicesTest {
protected:
    // Each test gets a new database file with a column named DESC that only works quoted.
    void SetUp() override
    {
        ServicesTest::SetUp();
        m_db = Database::create(path("i.db"));
        m_db->exec(QStringLiteral("CREATE TABLE T (N INTEGER, \"DESC\" TEXT)"));
    }
    // Rows come back in insertion order as "N:DESC", for example "7:O'Neil Press".
    QStringList stored()
    {
        QStringList rows;
        for (const Row &r : m_db->query(QStringLiteral("SELECT N, \"DESC\" FROM T ORDER BY rowid")))
            rows << QStringLiteral("%1:%2").arg(r.integer(QStringLiteral("N"))).arg(r.text(QStringLiteral("DESC")));
        return rows;
    }
    std::unique_ptr<Database> m_db;
};

TEST_F(RowInserterTest, OneRowTakesItsValuesBoundEvenWithAnApostrophe)
{
    // The apostrophe is bound as a value rather than written into the SQL text; on an empty table
    // the first rowid is 1.
    EXPECT_EQ(m_db->insert(QStringLiteral("T"), {"N", "DESC"}, {7, QStringLiteral("O'Neil Press")}), 1);
    EXPECT_EQ(m_db->lastInsertId(), 1);
    EXPECT_EQ(stored(), QStringList({"7:O'Neil Press"}));
}

TEST_F(RowInserterTest, ManyRowsGoInWholeWhateverTheRowsPerStatement)
{
    for (int perStatement : {1, 2, 3, 50}) {
        SCOPED_TRACE(perStatement);
        m_db->exec(QStringLiteral("DELETE FROM T"));
        Transaction t(*m_db);
        RowInserter ins(*m_db, QStringLiteral("T"), {"N", "DESC"}, perStatement);
        // After five adds the count is 5 - 5 % k when k > 1, else 5: k=1 gives 5, k=2 gives 4, k=3
        // gives 3, k=50 gives 0.
        for (int n = 1; n <= 5; ++n)
            ins.add({n, QStringLiteral("r%1").arg(n)});
        // Rows wait only while a statement of several rows is not full.
        EXPECT_EQ(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 5 - 5 % perStatement * (perStatement > 1));
        // flush writes the rows still waiting, which for 50 per statement is all five.
        ins.flush();
        t.commit();
        EXPECT_EQ(stored(), QStringList({"1:r1", "2:r2", "3:r3", "4:r4", "5:r5"}));
    }
}

TEST_F(RowInserterTest, RowsAddedInARolledBackTransactionAreGone)
{
    {
        Transaction t(*m_db);
        RowInserter ins(*m_db, QStringLiteral("T"), {"N", "DESC"});
        ins.add({1, QStringLiteral("a")});
        ins.add({2, QStringLiteral("b")});
    } // not committed
    // The Transaction is destroyed without commit, so whatever the inserter wrote is gone.
    EXPECT_TRUE(stored().isEmpty());
    // An unknown column makes the statement fail, and insert throws DbError.
    EXPECT_THROW(m_db->insert(QStringLiteral("T"), {"N", "NOSUCH"}, {1, 2}), DbError);
}

} // namespace
