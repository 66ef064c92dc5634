// The record source reading a table a page at a time: the same rows in the
// same order as reading it whole, whatever the page size, and the moves at
// the ends, after a delete and on a find.
#include "TestServices.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "shop/RecordSource.h"

using namespace dk;
using shop::RecordSource;

namespace {

class RecordSourceTest : public test::ServicesTest {
protected:
    std::unique_ptr<db::Database> db;

    void SetUp() override
    {
        ServicesTest::SetUp();
        db = db::Database::create(path(QStringLiteral("t.mdb")));
        db::TableDef t;
        t.name = QStringLiteral("OPN");
        t.fields << db::FieldDef::text("DEPTID", 2) << db::FieldDef::text("OPN", 3);
        t.indexes << db::IndexDef{QStringLiteral("OPN"), {QStringLiteral("OPN")}};
        db->createTable(t);
        // Keys out of order, repeated keys (the rowid breaks the tie) and
        // letters of both cases, which sort together.
        for (const char *k : {"005", "001", "003", "003", "abc", "ABD", "002", "004", "003", "Abe"})
            db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN) VALUES ('01', ?)"), {QString::fromLatin1(k)});
        db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN) VALUES ('02', '001')"));
        // Rows without a key sort first; paging must not stop at them.
        db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN) VALUES ('03', NULL), ('03', NULL), ('03', NULL)"));
    }
    RecordSource source(int pageSize, const QString &where = {}, const QVariantList &params = {})
    {
        RecordSource s([this](const std::function<void(db::Database &)> &f) { f(*db); });
        s.setTable(QStringLiteral("OPN"), {QStringLiteral("OPN")}, where, params);
        s.setPageSize(pageSize);
        s.requery(*db);
        return s;
    }
    QStringList whole(const QString &where = QStringLiteral("1 = 1"))
    {
        QStringList out;
        for (const auto &r : db->query("SELECT rowid AS RID, OPN FROM OPN WHERE " + where + " ORDER BY OPN, rowid"))
            out << r.text("OPN") + '#' + r.text("RID");
        return out;
    }
    static QString shown(const RecordSource &s) { return s.current().text("OPN") + '#' + s.current().text("RID"); }
};

TEST_F(RecordSourceTest, ForwardAndBackwardByPagesGiveTheRowsInKeyOrder)
{
    const QStringList expected = whole();
    for (int pageSize : {2, 3, 4, 100}) {
        RecordSource s = source(pageSize);
        QStringList forward{shown(s)};
        EXPECT_TRUE(s.isFirst());
        while (!s.isLast()) {
            s.next();
            forward << shown(s);
        }
        EXPECT_EQ(forward, expected) << "page size " << pageSize;
        s.next();   // past the end: stays
        EXPECT_EQ(shown(s), expected.last());

        QStringList backward;
        s.last();
        backward.prepend(shown(s));
        while (!s.isFirst()) {
            s.previous();
            backward.prepend(shown(s));
        }
        EXPECT_EQ(backward, expected) << "page size " << pageSize;
        EXPECT_EQ(s.count(), expected.size());
    }
}

TEST_F(RecordSourceTest, ConditionFindRequeryAndRemoval)
{
    RecordSource s = source(2, QStringLiteral("DEPTID = ?"), {QStringLiteral("01")});
    EXPECT_EQ(s.count(), 10);

    // Find by the start of the key, without regard to case.
    EXPECT_TRUE(s.findKeyPrefix(QStringLiteral("ab")));
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("abc"));
    EXPECT_EQ(s.index(), 7);
    EXPECT_FALSE(s.findKeyPrefix(QStringLiteral("9")));
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("abc"));

    // A bookmark far off the page.
    const qint64 first003 = db->scalar("SELECT min(rowid) FROM OPN WHERE OPN = '003'").toLongLong();
    ASSERT_TRUE(s.moveToRid(first003));
    EXPECT_EQ(s.index(), 2);
    EXPECT_FALSE(s.moveToRid(db->scalar("SELECT rowid FROM OPN WHERE DEPTID = '02'").toLongLong())) << "outside the condition";

    // The current row deleted: the row before it becomes current.
    db->exec("DELETE FROM OPN WHERE rowid = ?", {first003});
    s.afterRemoval();
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("002"));
    EXPECT_FALSE(s.isFirst());

    // Requery keeps the current row, or takes the one after it when it went.
    s.next();
    const qint64 now = s.currentRid();
    db->exec("INSERT INTO OPN (DEPTID, OPN) VALUES ('01', '000')");
    s.requery(*db);
    EXPECT_EQ(s.currentRid(), now);
    db->exec("DELETE FROM OPN WHERE rowid = ?", {now});
    s.requery(*db);
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("003"));

    // The first row deleted: the new first row.
    s.first();
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("000"));
    db->exec("DELETE FROM OPN WHERE rowid = ?", {s.currentRid()});
    s.afterRemoval();
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("001"));
    EXPECT_TRUE(s.isFirst());

    // Everything gone.
    db->exec("DELETE FROM OPN");
    s.requery(*db);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_TRUE(s.isFirst() && s.isLast());
}

// Rows read again keep the row shown: a statement's row, or when it went the
// row after it in the statement's order (the one before it at the end); a
// table's row even when another station changed its key.
TEST_F(RecordSourceTest, RequeryKeepsTheRowShownOrTheNearestOne)
{
    RecordSource s([this](const std::function<void(db::Database &)> &f) { f(*db); });
    s.setSource(QStringLiteral("SELECT rowid AS RID, * FROM OPN WHERE DEPTID = '01' ORDER BY OPN, rowid"));
    s.requery(*db);
    s.setIndex(5);
    ASSERT_EQ(s.current().text("OPN"), QStringLiteral("004"));
    db->exec("INSERT INTO OPN (DEPTID, OPN) VALUES ('01', '000')");
    s.requery(*db);
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("004"));
    db->exec("DELETE FROM OPN WHERE OPN IN ('004', '005')");
    s.requery(*db);
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("abc"));
    s.last();
    ASSERT_EQ(s.current().text("OPN"), QStringLiteral("Abe"));
    db->exec("DELETE FROM OPN WHERE OPN = 'Abe'");
    s.requery(*db);
    EXPECT_EQ(s.current().text("OPN"), QStringLiteral("ABD"));
    db->exec("DELETE FROM OPN");
    s.requery(*db);
    EXPECT_FALSE(s.hasCurrent());

    RecordSource t = source(2);
    db->exec("INSERT INTO OPN (DEPTID, OPN) VALUES ('01', '001'), ('01', '002'), ('01', '003')");
    t.requery(*db);
    ASSERT_TRUE(t.findKeyPrefix(QStringLiteral("002")));
    const qint64 shown = t.currentRid();
    db->exec("UPDATE OPN SET OPN = 'zzz' WHERE rowid = ?", {shown});
    t.requery(*db);
    EXPECT_EQ(t.currentRid(), shown);
    EXPECT_EQ(t.current().text("OPN"), QStringLiteral("zzz"));
    EXPECT_TRUE(t.isLast());
}

TEST_F(RecordSourceTest, ASourceReadsOnlyOnTheConnectionItIsHanded)
{
    // No connection: a move that must read fails as a database error, never
    // falls back on some other connection.
    RecordSource s(nullptr);
    s.setTable(QStringLiteral("OPN"), {QStringLiteral("OPN")});
    EXPECT_THROW(s.first(), db::DbError);
    EXPECT_THROW(s.count(), db::DbError);
    EXPECT_TRUE(s.isEmpty());
}

} // namespace
