// The master-data stores without any widget, on the sample shop.
#include "MasterDataFixture.h"

#include "shop/masterdata/BreakCodeStore.h"
#include "shop/masterdata/OpsStore.h"
#include "shop/masterdata/StockMarkupStore.h"

#include <QDir>
#include <QFile>

namespace dk::test {

using namespace masterdata;

class StoresTest : public MasterDataTest {};

TEST_F(StoresTest, BreakCodesAreCheckedAndNumberedWithoutGaps)
{
    auto db = open();
    BreakCodeStore store(*db, dos::Context{});
    // The RECNUM 1 row is looked up by rowid because checkCode() takes the rowid of the row being
    // edited and does not count that row's own code as a clash.
    const qint64 lunch = db->scalar("SELECT rowid FROM CONCUR WHERE RECNUM = 1").toLongLong();
    EXPECT_TRUE(store.checkCode("88887", lunch).ok()) << "its own code";
    EXPECT_EQ(store.checkCode("88888", lunch).message(), "The break code 88888 is already in use.");
    // A four-digit code is refused outright, while -1234 checked against rowid -1 passes.
    EXPECT_TRUE(store.checkCode("8888", lunch).isRefused());
    EXPECT_TRUE(store.checkCode("-1234", -1).ok());

    db->exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70001', 9), ('70002', 12)");
    // renumber() closes the gaps: the added RECNUMs 9 and 12 become 6 and 7, right after the five
    // rows standardSql() returns. otherSql() then finds those two.
    ASSERT_TRUE(store.renumber().ok());
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"), (QStringList{"70001|6", "70002|7"}));
    EXPECT_EQ(db->query(BreakCodeStore::standardSql()).size(), 5);
    EXPECT_EQ(db->query(BreakCodeStore::otherSql()).size(), 2);
}

TEST_F(StoresTest, TheBreakCodeFileFollowsTheFolderAndModeHandedIn)
{
    // The program state stays in stand-alone mode with its own DOS folder:
    // the store works by what its caller hands in.
    setDosHooks(defaultDosHooks());
    auto db = open();
    const QString folder = path(QStringLiteral("dosfiles")) + '/';
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_NE(folder, dosDir());
    // A concur.brk left in the program's own folder would make the check at the end of this block
    // meaningless, so it is removed first.
    QFile::remove(dosDir() + "concur.brk");
    db->exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70001', 0)");

    // With the context's flag false, the store renumbers (0 becomes 6) but writes no file. With
    // the flag true, the file goes to the handed-in folder with CRLF line ends and the last code
    // last.
    ASSERT_TRUE(BreakCodeStore(*db, {folder, false, nullptr}).renumberWithFile().ok());
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5"), QStringList{"70001|6"});
    EXPECT_FALSE(QFile::exists(folder + "concur.brk")) << "stand-alone: no file";

    ASSERT_TRUE(BreakCodeStore(*db, {folder, true, nullptr}).renumberWithFile().ok());
    QFile written(folder + "concur.brk");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().endsWith("70001\r\n"));
    EXPECT_FALSE(QFile::exists(dosDir() + "concur.brk")) << "nothing in the program's own folder";

    // A folder that cannot be written is named in the failure, and the
    // numbers stay as they were.
    db->exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70002', 0)");
    const QString missing = path(QStringLiteral("nowhere")) + '/';
    // Saving into a folder that does not exist fails with a message naming the full file path.
    // 70002 keeps RECNUM 0, so the renumbering is not kept when the file cannot be written.
    const Outcome o = BreakCodeStore(*db, {missing, true, nullptr}).renumberWithFile();
    EXPECT_TRUE(o.isFailed());
    EXPECT_TRUE(o.message().startsWith("While saving " + missing + "concur.brk:  ")) << o.message().toStdString();
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 OR RECNUM = 0 ORDER BY OPCODE"), (QStringList{"70001|6", "70002|0"}));
}

TEST_F(StoresTest, StockMarkupsFollowTheStockTable)
{
    auto db = open();
    StockMarkupStore store(*db);
    db->exec("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\") VALUES (8, '0500', 'NEW OFFSET')");
    db->exec("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES ('0777', 20)");
    // The orphan markup 0777 is not listed, so synchronize(25) adds one listed row for 0500 at 25
    // and deletes 0777 from the table.
    const int listed = store.rows().size();
    ASSERT_TRUE(store.synchronize(25).ok());
    EXPECT_EQ(store.rows().size(), listed + 1);
    EXPECT_EQ(scalar("SELECT MARKUP FROM STOCKMARKUP WHERE STOCKID = '0500'").toDouble(), 25.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM STOCKMARKUP WHERE STOCKID = '0777'").toInt(), 0);
    ASSERT_TRUE(store.setMarkup("0500", 12.5).ok());
    EXPECT_EQ(scalar("SELECT MARKUP FROM STOCKMARKUP WHERE STOCKID = '0500'").toDouble(), 12.5);
    ASSERT_TRUE(store.setAll(40).ok());
    for (const auto &r : store.rows())
        EXPECT_EQ(r.markup.value_or(-1), 40.0) << r.stockId.toStdString();
}

TEST_F(StoresTest, OperationStandardsAreAddedOnceAndThenUpdated)
{
    auto db = open();
    OpsStore store(*db);
    db->exec("DELETE FROM DEPTSTD WHERE DEPTID = '04' AND OPN = '009'");
    EXPECT_FALSE(store.standard("04", "009"));
    // The first write adds the 04/009 standard and the second updates it in place, so one row
    // holds 1500.
    store.writeStandard("04", "009", 1200);
    store.writeStandard("04", "009", 1500);
    EXPECT_EQ(store.standard("04", "009").value_or(0), 1500.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTSTD WHERE DEPTID = '04' AND OPN = '009'").toInt(), 1);
}

} // namespace dk::test
