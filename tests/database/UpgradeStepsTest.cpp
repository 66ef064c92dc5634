// The schema steps on their own: job counter seed, client and salesmen
// upgrades, stock categories, markups and columns, the refresh lock.
#include "DatabaseFixture.h"

#include "database/ClientTables.h"
#include "database/JobTables.h"
#include "database/LabourTables.h"
#include "database/ReportIndexes.h"
#include "database/SchemaCheck.h"
#include "database/StockTables.h"
#include "database/SuiteTables.h"
#include "platform/db/DbError.h"

using namespace dk;
using namespace dk::db;

namespace {

// Adds nothing to test::DatabaseTest; each test takes its database from open() and, where needed,
// from the fixture's state(), snapshot() and dbPath().
class StepsTest : public test::DatabaseTest {};

TEST_F(StepsTest, JobCounterSeedLeavesOutTheTwoSpecialJobs)
{
    // Each case lists the jobs put in JOBLOG and the text group_concat is expected to give for
    // MAXJOB. In the first case, 00099998 and 00099999 are left out, so the highest remaining job,
    // 00000120, seeds the counter as 120 without its zeros. With only those two jobs, or none,
    // MAXJOB stays empty and the NULL from group_concat reads as an empty string. The job "12AB"
    // still takes part and is expected to seed 12, above 7.
    const struct { QStringList jobs; QString seeded; } cases[] = {
        {{"00000005", "00000120", "00099998", "00099999"}, "120"},
        {{"00099998", "00099999"}, ""},
        {{}, ""},
        {{"00000007", "12AB"}, "12"},
    };
    for (const auto &c : cases) {
        // Clearing JOBLOG and dropping MAXJOB makes createMaxJobTable build and seed the counter
        // afresh from this case's jobs alone.
        auto db = open();
        db->exec(QStringLiteral("DELETE FROM JOBLOG"));
        db->exec(QStringLiteral("DROP TABLE MAXJOB"));
        for (const auto &j : c.jobs)
            db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES (?)"), {j});
        EXPECT_TRUE(createMaxJobTable(*db));
        // The streamed job list names the failing case.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(JOB) FROM MAXJOB")).toString(), c.seeded) << c.jobs.join(',').toStdString();
    }
    // A counter that holds a row is never changed by the seed.
    auto db = open();
    // MAXJOB already holds 00000003 while JOBLOG holds 00000500. The expected result keeps
    // 00000003 as written: it is neither raised to 500 nor stripped of its zeros.
    db->exec(QStringLiteral("DELETE FROM MAXJOB"));
    db->exec(QStringLiteral("INSERT INTO MAXJOB (JOB) VALUES ('00000003')"));
    db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES ('00000500')"));
    EXPECT_TRUE(createMaxJobTable(*db));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(JOB) FROM MAXJOB")).toString(), QStringLiteral("00000003"));
}

TEST_F(StepsTest, BreakJobFollowsTheFifthBreakCode)
{
    // This is set before open(). With the fifth break code at 77777, job 00077777 is the one left
    // out and 00099999 counts as an ordinary job, so the seed expected is 99999.
    state().breakCodes[5] = QStringLiteral("77777");
    auto db = open();
    db->exec(QStringLiteral("DELETE FROM MAXJOB"));
    for (const char *j : {"00000010", "00077777", "00099999"})
        db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB) VALUES (?)"), {j});
    // An ASSERT is used because the read of MAXJOB that follows means nothing if the step failed.
    ASSERT_TRUE(createMaxJobTable(*db));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QStringLiteral("99999"));
}

TEST_F(StepsTest, OlderClientKeepsItsPastDueAmountsAsCurrency)
{
    auto db = open();
    // Dropping CLIENT and rebuilding it from a changed clientLayout() gives the table an older
    // file holds. It is named "Client", PASTDUE2 is a Double, PASTDUE3 is missing, ACCTTYPE has no
    // default and ADDR1 refuses empty text.
    db->dropTable(QStringLiteral("CLIENT"));
    TableDef old = clientLayout();
    old.name = QStringLiteral("Client");
    old.field(QStringLiteral("PASTDUE2"))->type = FieldType::Double;
    old.fields.removeAt(old.fieldIndex(QStringLiteral("PASTDUE3")));
    old.field(QStringLiteral("ACCTTYPE"))->defaultValue.clear();
    old.field(QStringLiteral("ADDR1"))->allowZeroLength = false;
    db->createTable(old);
    // PASTDUE3 gets no value here because the older table has no such column.
    db->exec(QStringLiteral("INSERT INTO Client (CLIENTID, NAME, PASTDUE1, PASTDUE2, PASTDUE4) VALUES ('A', 'Acme', 1.5, 1234.56, 9)"));

    EXPECT_TRUE(createClientTable(*db));
    // The table is still found by its upper-case name, and the upgrade is expected to keep its
    // stored name "Client".
    const TableDef now = db->tableDef(QStringLiteral("CLIENT"));
    EXPECT_EQ(now.name, QStringLiteral("Client"));
    for (const char *f : {"PASTDUE1", "PASTDUE2", "PASTDUE3", "PASTDUE4"})
        EXPECT_EQ(now.field(f)->type, FieldType::Currency) << f;
    // The missing column is added at the end of the table, not at its place in clientLayout().
    EXPECT_EQ(now.fields.last().name, QStringLiteral("PASTDUE3"));
    const Row r = *db->first(QStringLiteral("SELECT * FROM CLIENT"));
    // The values survive PASTDUE2's change from Double to Currency, and the new PASTDUE3 is null
    // on the existing row.
    EXPECT_DOUBLE_EQ(r.number("PASTDUE2"), 1234.56);
    EXPECT_DOUBLE_EQ(r.number("PASTDUE1"), 1.5);
    EXPECT_TRUE(r.isNull("PASTDUE3"));
    EXPECT_EQ(now.field(QStringLiteral("ACCTTYPE"))->defaultValue, QStringLiteral("\"COD\""));
    EXPECT_TRUE(now.field(QStringLiteral("ADDR1"))->allowZeroLength);
    // A second start changes nothing further.
    const QString before = snapshot();
    EXPECT_TRUE(createClientTable(*db));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StepsTest, OlderSalesmenGetTheirRulesAndAMissingField)
{
    auto db = open();
    db->dropTable(QStringLiteral("SALESMEN"));
    // The older salesmen table lacks its last field, SlsSSN, and its last index, and every field
    // refuses empty text.
    TableDef old = salesmenLayout();
    old.fields.removeLast(); // no SlsSSN
    for (auto &f : old.fields)
        f.allowZeroLength = false;
    old.indexes.removeLast();
    db->createTable(old);
    db->exec(QStringLiteral("INSERT INTO SALESMEN (SlsID, SlsName) VALUES ('JD', 'Jill')"));
    EXPECT_TRUE(createSalesmenTable(*db));
    const TableDef now = db->tableDef(QStringLiteral("SALESMEN"));
    EXPECT_NE(now.field(QStringLiteral("SlsSSN")), nullptr);
    // After the upgrade SlsID still refuses empty text while SlsPhn accepts it, so the rule comes
    // out per field. Jill's row is kept.
    EXPECT_FALSE(now.field(QStringLiteral("SlsID"))->allowZeroLength);
    EXPECT_TRUE(now.field(QStringLiteral("SlsPhn"))->allowZeroLength);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT SlsName FROM SALESMEN")).toString(), QStringLiteral("Jill"));
}

TEST_F(StepsTest, StockCategoriesSeedOnlyAnEmptyTable)
{
    auto db = open();
    // Each entry pairs an id with the category stockCategory is expected to give. The checked
    // values are: 0001 gives 0; 0002 and 0898 give 1; 0899, 0900 and 0901 give 2, 3 and 4; 0902
    // and 0995 give 5; 0996 gives 6; 0997 and 0999 give 7; 1000 gives 8; and the non-numeric ABCD
    // gives 0.
    const struct { const char *id; int category; } cases[] = {
        {"0001", 0}, {"0002", 1}, {"0898", 1}, {"0899", 2}, {"0900", 3}, {"0901", 4}, {"0902", 5},
        {"0995", 5}, {"0996", 6}, {"0997", 7}, {"0999", 7}, {"1000", 8}, {"ABCD", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stockCategory(*db, c.id), c.category) << c.id;
    // Keeping only the rows with ID up to 1 leaves the table non-empty. The seed then adds
    // nothing, so one row remains.
    db->exec(QStringLiteral("DELETE FROM STOCKCAT WHERE ID > 1"));
    EXPECT_TRUE(createStockCatTable(*db));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM STOCKCAT")).toInt(), 1);
}

TEST_F(StepsTest, MarkupsSeedFromStockAtThirtyOnlyWhenEmpty)
{
    auto db = open();
    for (const char *s : {"0101", "0102"})
        db->exec(QStringLiteral("INSERT INTO STOCK (STOCKID, \"DESC\") VALUES (?, 'PAPER')"), {s});
    // With STOCKMARKUP emptied and two stock rows present, the seed is expected to give each stock
    // item a markup of 30.
    db->exec(QStringLiteral("DELETE FROM STOCKMARKUP"));
    EXPECT_TRUE(createStockMarkupTable(*db));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM STOCKMARKUP WHERE MARKUP = 30")).toInt(), 2);
    // A third stock item added after seeding gets no markup, because the table is no longer empty.
    db->exec(QStringLiteral("INSERT INTO STOCK (STOCKID) VALUES ('0103')"));
    EXPECT_TRUE(createStockMarkupTable(*db));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM STOCKMARKUP")).toInt(), 2);
    // Without STOCK there is nothing to seed from yet.
    db->dropTable(QStringLiteral("STOCK"));
    db->exec(QStringLiteral("DELETE FROM STOCKMARKUP"));
    EXPECT_FALSE(createStockMarkupTable(*db));
    EXPECT_TRUE(upgradeDatabase(*db));
}

TEST_F(StepsTest, StockColumnsAreAddedOnceAndPartsReadFromTheDescription)
{
    auto db = open();
    // STOCK is rebuilt and CWT is added before the upgrade, so upgradeStockTable finds CWT already
    // there.
    db->dropTable(QStringLiteral("STOCK"));
    createStockTable(*db);
    db->addField(QStringLiteral("STOCK"), FieldDef::of("CWT", FieldType::YesNo));
    // Each row pairs a description with the NUMPARTS expected from it. "2/P NCR" gives 2 and the
    // lower-case "4/p" gives 4, while "3/PX", a description without a slash and "X/P" all give 1.
    const struct { const char *id; const char *desc; int parts; } rows[] = {
        {"0001", "2/P NCR 8.5x11", 2}, {"0002", "3/PX WHITE", 1}, {"0003", "BOND 20#", 1}, {"0004", "4/p carbonless", 4}, {"0005", "X/P ODD", 1},
    };
    for (const auto &r : rows)
        db->exec(QStringLiteral("INSERT INTO STOCK (STOCKID, \"DESC\") VALUES (?, ?)"), {r.id, r.desc});
    EXPECT_TRUE(upgradeStockTable(*db));
    for (const auto &r : rows)
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT NUMPARTS FROM STOCK WHERE STOCKID = ?"), {r.id}).toInt(), r.parts) << r.desc;
    // All five rows read CWT as 0, though the column existed before the upgrade and the inserts
    // gave it no value.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM STOCK WHERE CWT = 0")).toInt(), 5);
    // Once the columns are present, a second upgradeStockTable returns false and
    // upgradeStockColumns reports NothingToDo.
    EXPECT_FALSE(upgradeStockTable(*db));
    EXPECT_EQ(upgradeStockColumns(*db), StockUpgrade::NothingToDo);
}

TEST_F(StepsTest, RefreshLockIsMadeWithOneRowAndOtherwiseLeftAlone)
{
    auto db = open();
    // A freshly opened database already has the lock table with one row at 0.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM REFRESHING WHERE REFRESHING = 0")).toInt(), 1);
    // Once the table exists its content is left alone: createRefreshingTable succeeds on the
    // emptied table and adds no row.
    db->exec(QStringLiteral("DELETE FROM REFRESHING"));
    EXPECT_TRUE(createRefreshingTable(*db));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM REFRESHING")).toInt(), 0);
}

TEST_F(StepsTest, AnOlderFileWithoutProductsGetsTheTableAtStartUp)
{
    {
        // The scope makes the connection go before checkDatabase works on the file at dbPath().
        auto db = open();
        db->dropTable(QStringLiteral("PROD"));
    }
    // checkDatabase is expected to create PROD with every field of prodLayout() and a unique
    // PRODUCTID, which the DbError on a second '07' shows.
    ASSERT_TRUE(checkDatabase(dbPath(), false));
    auto db = open();
    ASSERT_TRUE(db->hasTable(QStringLiteral("PROD")));
    EXPECT_EQ(db->tableDef(QStringLiteral("PROD")).fields.size(), prodLayout().fields.size());
    db->exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES ('07', 'Letterhead')"));
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES ('07', 'Postcards')")), DbError);
    // The connection is closed before the second start, so checkDatabase again works on the file
    // alone.
    db->close();

    // A table with products is left as it is.
    ASSERT_TRUE(checkDatabase(dbPath(), false));
    // At this start PROD already has a row, so the table is left with Letterhead as its only
    // product.
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT group_concat(\"DESC\") FROM PROD")).toString(), QStringLiteral("Letterhead"));
}

TEST_F(StepsTest, AProductStoredUnderAShortKeyTakesItsFullKeyAtStartUp)
{
    {
        auto db = open();
        db->exec(QStringLiteral("DELETE FROM PROD"));
        // As typed by an earlier version, as a load of Product.dat kept it,
        // one whose full key another product holds, and keys of other kinds.
        for (const char *id : {"7", " 5", "8", "08", "42", "AB", "-3"})
            db->exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES (?, ?)"),
                     {QString::fromLatin1(id), QStringLiteral("Product %1").arg(QString::fromLatin1(id).trimmed())});
    }
    // Sorted as text, the expected keys are these: "7" and " 5" become 07 and 05; "8" stays 8
    // because 08 is taken; 42, AB and -3 are unchanged. Each description follows its row, so
    // "Product 8" and "Product 08" keep separate keys.
    ASSERT_TRUE(checkDatabase(dbPath(), false));
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT group_concat(PRODUCTID || '=' || \"DESC\", '|') FROM "
                                            "(SELECT * FROM PROD ORDER BY PRODUCTID)"))
                  .toString()
                  .toStdString(),
              "-3=Product -3|05=Product 5|07=Product 7|08=Product 08|42=Product 42|8=Product 8|AB=Product AB");
    // And again, as every start does: nothing more changes.
    ASSERT_TRUE(checkDatabase(dbPath(), false));
    // After the second start the keys are still 05, 07, 08 and 8, so 8 is not merged into 08.
    EXPECT_EQ(open()->scalar(QStringLiteral("SELECT count(*) FROM PROD WHERE PRODUCTID IN ('05', '07', '08', '8')")).toInt(), 4);
    // With nothing left to fill out, the step reads and takes no write
    // lock: another station's save in the middle does not hold it up.
    auto other = open();
    // The other connection writes inside an open transaction and holds its lock until the
    // rollback; fillOutProductKeys must still return true meanwhile.
    other->begin();
    other->exec(QStringLiteral("UPDATE PROD SET \"DESC\" = \"DESC\" WHERE PRODUCTID = '42'"));
    auto db = open();
    EXPECT_TRUE(fillOutProductKeys(*db));
    other->rollback();
}

TEST_F(StepsTest, MixedCaseTablesCountAsPresent)
{
    auto db = open();
    // JOB is recreated as "Job" and JOBDETLARCH is removed, so one table is present under a
    // different case and one is missing.
    db->dropTable(QStringLiteral("JOB"));
    db->dropTable(QStringLiteral("JOBDETLARCH"));
    TableDef job = jobLinesLayout();
    job.name = QStringLiteral("Job");
    db->createTable(job);
    EXPECT_TRUE(createJobTable(*db));
    EXPECT_TRUE(createJobDetlArchTable(*db));
    // createJobTable accepted "Job" as JOB, and findTable returns the name as stored.
    EXPECT_EQ(db->findTable(QStringLiteral("JOB")), QStringLiteral("Job"));
    EXPECT_TRUE(db->hasTable(QStringLiteral("JOBDETLARCH")));
}

TEST_F(StepsTest, OlderFilesGetTheReportIndexesAndKeepTheirRows)
{
    auto db = open();
    // An older file: JOB and JOBLOG without the two indexes, with rows.
    TableDef lines = jobLinesLayout();
    // Each layout loses one index, JobCost on JOB and STATUS on JOBLOG, as an older file has them.
    lines.indexes.removeIf([](const IndexDef &ix) { return ix.name == QLatin1String("JobCost"); });
    TableDef log = jobLogLayout();
    log.indexes.removeIf([](const IndexDef &ix) { return ix.name == QLatin1String("STATUS"); });
    db->dropTable(QStringLiteral("JOB"));
    db->dropTable(QStringLiteral("JOBLOG"));
    db->createTable(lines);
    db->createTable(log);
    db->exec(QStringLiteral("INSERT INTO JOBLOG (JOB, STATUS) VALUES ('00000001', 0)"));
    // The job number, date and login and logout times are bound values; the employee, code and
    // elapsed text are written into the statement.
    db->exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, CODE, ELAPSED) VALUES (?, ?, '01', ?, ?, '01001', '01:00')"),
             {QStringLiteral("00000001"), QDate(2007, 8, 27), QTime(8, 0), QTime(9, 0)});
    // This reads the index names from the table definition on each call, so it reflects the schema
    // after the upgrade.
    auto names = [&](const QString &table) {
        QStringList out;
        for (const IndexDef &ix : db->tableDef(table).indexes)
            out << ix.name;
        return out;
    };
    ASSERT_FALSE(names(QStringLiteral("JOB")).contains(QStringLiteral("JobCost")));

    EXPECT_TRUE(upgradeDatabase(*db));
    EXPECT_TRUE(names(QStringLiteral("JOB")).contains(QStringLiteral("JobCost")));
    EXPECT_TRUE(names(QStringLiteral("JOBLOG")).contains(QStringLiteral("STATUS")));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM JOB")).toInt(), 1);
    // A second pass finds them there and changes nothing.
    EXPECT_TRUE(createReportIndexes(*db));
    EXPECT_EQ(names(QStringLiteral("JOB")).count(QStringLiteral("JobCost")), 1);
    // The cost query reads the lines from the covering index alone.
    const QString plan = db->query(QStringLiteral("EXPLAIN QUERY PLAN SELECT CODE, ELAPSED FROM JOB WHERE JOB = ? AND COALESCE(ORDERBY, 0) = 0"),
                                   {QStringLiteral("00000001")})
                             .value(0)
                             .text(QStringLiteral("detail"));
    EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX"))) << plan.toStdString();
}

TEST_F(StepsTest, OlderLabourAndProductionTablesGetTheirCoveringIndexes)
{
    // Each table as an older file has it (rows, no covering index), and a
    // read the pivot or the production analysis makes of it.
    const struct {
        // layout is the current table; index is the one removed to make the older file; row is one
        // insert; read is a query whose plan must use the index.
        TableDef layout;
        const char *index, *row, *read;
    } cases[] = {
        {modaLayout(), "LabourHours",
         "INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES ('2026-03-02 00:00:00','01','08:00','09:00','01:00','00000001','02001')",
         "SELECT OPCODE, EMPLID, JOB, DATE, ELAPSED, SLOGINTIME, SLOGOUTTIME FROM MODA WHERE OPCODE IS NOT NULL AND DATE >= '2026-01-01 00:00:00' AND DATE < '2027-01-01 00:00:00'"},
        {modaLayout(), "EmplDate",
         "INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES ('2026-03-02 00:00:00','01','08:00','09:00','01:00','00000001','02001')",
         "SELECT EMPLID, DATE FROM MODA WHERE EMPLID = '01' AND DATE >= '2026-03-02 00:00:00' AND DATE < '2026-03-03 00:00:00'"},
        {emplStdDetlLayout(), "Analysis",
         "INSERT INTO EMPLSTDDETL (EMPLID, DEPTID, OPN, DATE, STD, \"TIME\") VALUES ('01','02','001','2026-03-02 08:00:00',100,60)",
         "SELECT EMPLID, DEPTID, OPN, SUM(STD), SUM(\"TIME\") FROM EMPLSTDDETL WHERE DATE >= '2026-01-01 00:00:00' AND EMPLID IN ('01') GROUP BY EMPLID, DEPTID, OPN"},
        {deptStdDetlLayout(), "Analysis",
         "INSERT INTO DEPTSTDDETL (DEPTID, OPN, DATE, STD, \"TIME\") VALUES ('02','001','2026-03-02 08:00:00',100,60)",
         "SELECT DEPTID, OPN, SUM(STD), SUM(\"TIME\") FROM DEPTSTDDETL WHERE DATE >= '2026-01-01 00:00:00' AND DEPTID IN ('02') GROUP BY DEPTID, OPN"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        auto db = open();
        TableDef older = c.layout;
        // The older table is the current layout minus this case's index only.
        older.indexes.removeIf([&](const IndexDef &ix) { return ix.name == QLatin1String(c.index); });
        db->dropTable(c.layout.name);
        db->createTable(older);
        db->exec(QString::fromLatin1(c.row));
        // Index names are compared ignoring case.
        auto has = [&] {
            for (const IndexDef &ix : db->tableDef(c.layout.name).indexes)
                if (ix.name.compare(QLatin1String(c.index), Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        ASSERT_FALSE(has());
        EXPECT_TRUE(upgradeDatabase(*db));
        EXPECT_TRUE(has());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM ") + c.layout.name).toInt(), 1);
        QString plan;
        // Every plan row's detail is collected, since a grouped read can give more than one row.
        for (const Row &r : db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromLatin1(c.read)))
            plan += r.text(QStringLiteral("detail")) + QLatin1Char('\n');
        // The plan must name the index as the table name, '$' and the index name, for example
        // MODA$LabourHours.
        EXPECT_TRUE(plan.contains(QStringLiteral("COVERING INDEX ") + c.layout.name + QLatin1Char('$') + QLatin1String(c.index))) << plan.toStdString();
    }
}

} // namespace
