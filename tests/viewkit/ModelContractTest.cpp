// The view kit's item models under Qt's model tester (fatal: a broken
// promise to the views ends the run): the report grid's query rows and the
// editable grid's record rows, over a real database, through every change
// they make.
#include "TestServices.h"

#include "platform/db/Database.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/RecordTableModel.h"

#include <QAbstractItemModelTester>

using namespace dk;
using viewkit::GridColumn;
using viewkit::QueryGridModel;
using viewkit::RecordTableModel;
using shop::Values;

namespace {

using Tester = QAbstractItemModelTester;

// Each test gets a fresh database file holding a MARKUP table with 25 rows and an index on
// STOCKID.
class ModelContractTest : public test::ServicesTest {
protected:
    std::unique_ptr<db::Database> db;

    void SetUp() override
    {
        ServicesTest::SetUp();
        db = db::Database::create(path(QStringLiteral("t.mdb")));
        db::TableDef t;
        t.name = QStringLiteral("MARKUP");
        t.fields << db::FieldDef::text("STOCKID", 10) << db::FieldDef::of("PCT", db::FieldType::Single)
                 << db::FieldDef::of("CHANGED", db::FieldType::DateTime);
        t.indexes << db::IndexDef{QStringLiteral("STOCKID"), {QStringLiteral("STOCKID")}};
        db->createTable(t);
        // Row i gets the stock id i*10 padded to four digits (i=1 gives "0010", i=25 gives
        // "0250"). Its markup is i*1.5, except every fourth row, where it is Null. Each row gets a
        // different day.
        for (int i = 1; i <= 25; ++i)
            db->exec(QStringLiteral("INSERT INTO MARKUP (STOCKID, PCT, CHANGED) VALUES (?, ?, ?)"),
                     {QStringLiteral("%1").arg(i * 10, 4, 10, QLatin1Char('0')), i % 4 == 0 ? QVariant() : QVariant(i * 1.5),
                      QDateTime(QDate(2007, 8, i), QTime(9, 0))});
    }
};

TEST_F(ModelContractTest, TheQueryGridsRowsThroughQueriesRequeriesAndNewColumns)
{
    QueryGridModel m;
    m.setSource([this] { return db.get(); });
    // Fatal mode ends the run at the first broken model promise, so every later call in the test
    // also checks the contract.
    Tester tester(&m, Tester::FailureReportingMode::Fatal);
    // The fourth column names a field the query does not return. The markup column's last member,
    // 0.0, is what a Null PCT shows as, formatted by "number:2".
    m.setColumns({{QStringLiteral("Stock"), QStringLiteral("STOCKID"), QString(), 0, {}},
                  {QStringLiteral("Markup"), QStringLiteral("PCT"), QStringLiteral("number:2"), 0, 0.0},
                  {QStringLiteral("Changed"), QStringLiteral("CHANGED"), QStringLiteral("date"), 0, {}},
                  {QStringLiteral("Missing"), QStringLiteral("NOSUCH"), QString(), 0, {}}});
    // This gives 16 rows. PCT < 20 holds for i=1..13 except the Null rows 4, 8 and 12, which is 10
    // rows. The Null rows 4, 8, 12, 16, 20 and 24 add 6 more. In key order, row 3 is i=4, which is
    // Null and shows "0.00".
    m.setQuery(QStringLiteral("SELECT * FROM MARKUP WHERE PCT IS NULL OR PCT < ? ORDER BY STOCKID"), {20});
    ASSERT_EQ(m.rowCount(), 16);
    EXPECT_EQ(m.data(m.index(3, 1)).toString(), QStringLiteral("0.00")) << "a Null shows its stand-in";
    // The padded ids compare as text, so rows i=1..10 survive. Eight of them have PCT below 20 and
    // two are Null, which gives the 10 rows after requery.
    db->exec(QStringLiteral("DELETE FROM MARKUP WHERE STOCKID > '0100'"));
    // requery reruns the last statement with its parameter.
    m.requery();
    EXPECT_EQ(m.rowCount(), 10);
    // Replacing the column list changes the column count while the rows stay.
    m.setColumns({{QStringLiteral("Stock"), QStringLiteral("STOCKID"), QString(), 0, {}}});
    EXPECT_EQ(m.columnCount(), 1);
    // A missing table throws DbError out of setQuery, and the rows of the last good query stay in
    // the model.
    EXPECT_THROW(m.setQuery(QStringLiteral("SELECT * FROM NOSUCH")), db::DbError);
    EXPECT_EQ(m.rowCount(), 10) << "a failed statement leaves the rows shown";
    m.clear();
    EXPECT_EQ(m.rowCount(), 0);
    // A query that matches nothing gives an empty model through setQuery, unlike the clear() just
    // before.
    m.setQuery(QStringLiteral("SELECT * FROM MARKUP WHERE 0"));
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(ModelContractTest, TheEditableGridsRowsThroughPagesEditsNewRowsAndRemovals)
{
    // The model reads MARKUP keyed on STOCKID. The connection lambda runs each database job
    // against the fixture's database.
    RecordTableModel m(QStringLiteral("MARKUP"), QStringLiteral("STOCKID"));
    m.setConnection([this](const std::function<void(db::Database &)> &f) { f(*db); });
    Tester tester(&m, Tester::FailureReportingMode::Fatal);
    // The grid asks for more rows after a reset, as a view does; the tester
    // of Qt 6.4 would ask from inside its own reset check, where it takes
    // the insertion for a change nested in the reset.
    tester.setUseFetchMore(false);
    m.setColumns({{QStringLiteral("STOCKID"), QStringLiteral("Stock ID"), true},
                  {QStringLiteral("PCT"), QStringLiteral("% Markup"), true, Qt::AlignRight | Qt::AlignVCenter}});
    m.setTable({QStringLiteral("STOCKID")});
    // With a page size of 7 and the blank row on, the first reload shows 7 records plus the blank
    // row, which is the 8 checked below.
    m.setPageSize(7);
    m.setNewRow(true);
    m.editor().writeBackContext = nullptr;
    m.editor().requiredFields = [] { return QStringList{QStringLiteral("STOCKID")}; };
    m.editor().duplicateText = [](const Values &r) { return QStringLiteral("Stock %1 has a markup already.").arg(r.value("STOCKID")); };
    ASSERT_TRUE(m.reload().ok());
    EXPECT_EQ(m.rowCount(), 8) << "a page and the blank row";
    // Fetching until canFetchMore is false loads all 25 records, and the blank row makes 26.
    while (m.canFetchMore({}))
        m.fetchMore({});
    ASSERT_EQ(m.rowCount(), 26);
    // Row 2, column 1 is the PCT of stock "0030".
    EXPECT_TRUE(m.setData(m.index(2, 1), QStringLiteral("12.5")));
    // "0010" is already row 0's key, so renaming row 2 to it fails the duplicate check and setData
    // returns false.
    EXPECT_FALSE(m.setData(m.index(2, 0), QStringLiteral("0010"))) << "a key that repeats is refused";
    // Row 25 is the blank row after the 25 records. Giving it a key inserts a record.
    EXPECT_TRUE(m.setData(m.index(25, 0), QStringLiteral("0999"))) << "the blank row takes a new record";
    // The insert made 26 records, and removing rows 0 and 1 leaves the 24 counted below.
    EXPECT_TRUE(m.removeRecords({0, 1}).ok());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MARKUP")).toInt(), 24);
    // A custom query with a parameter replaces the plain table read. The row count must equal the
    // matching records once the blank row is off.
    m.setQuery(QStringLiteral("SELECT rowid AS RID, * FROM MARKUP WHERE PCT > ? ORDER BY STOCKID"), {30});
    ASSERT_TRUE(m.reload().ok());
    m.setNewRow(false);
    ASSERT_TRUE(m.reload().ok());
    EXPECT_EQ(m.rowCount(), db->scalar(QStringLiteral("SELECT COUNT(*) FROM MARKUP WHERE PCT > 30")).toInt());
}

} // namespace
