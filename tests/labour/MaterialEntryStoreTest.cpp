/*
 * Tests MaterialEntryStore bookings of stock against a job. It checks how a booking moves STOCK's
 * AVAIL, USED and month figures, what lands in MODA, INV and JOB, which entries are refused, and
 * in compatible mode what the DOS files hold. It also checks that a file failure undoes the whole
 * booking. book saves employee 02's entry at the fixed clock; stock reads one STOCK row.
 */
#include "DosStock.h"
#include "LabourFixture.h"

#include "dos/load/DosLoader.h"
#include "shop/labour/MaterialEntryStore.h"

#include <QDir>
#include "shop/DosWriteContext.h"

namespace dk::test {

using labour::MaterialEntry;
using labour::MaterialEntryStore;

// The fixed clock stands on 27 August 2007, 14:05:09: the month column is AUG.
class MaterialEntryStoreTest : public LabourTest {
protected:
    Outcome book(const QString &code, const QString &qty, const QString &job = QStringLiteral("00001003"))
    {
        auto db = open();
        return MaterialEntryStore(*db, shop::dosContext()).save({QStringLiteral("02"), test::jobNo(job), code, qty}, m_clock.now());
    }
    QStringList stock(const QString &id)
    {
        return rows("SELECT STOCKID, \"DESC\", SIZE, AVAIL, USED, AUG FROM STOCK WHERE STOCKID = ?", {id});
    }
};

TEST_F(MaterialEntryStoreTest, AStockItemsFiguresFallAndTheMonthRises)
{
    // With 2.5 thousand sheets a carton, 600 sheets is 0.24 cartons. AVAIL goes 10 to 9.76, USED 3
    // to 2.76, and AUG 1 to 1.24.
    exec("UPDATE STOCK SET THOUSPERCTN = '2.5', AVAIL = '10', USED = '3', AUG = '1' WHERE STOCKID = '0402'");
    // "402" is padded to stock id 0402.
    ASSERT_TRUE(book("402", "600").ok());
    EXPECT_EQ(stock("0402"), QStringList{"0402|2/P NCR WHITE/CANARY|8.5x11|9.76|2.76|1.24"});
    const auto modaId = scalar("SELECT max(ID) FROM MODA");
    EXPECT_EQ(rows("SELECT DATE, EMPLID, LOGINTIME, SLOGINTIME, ELAPSED, JOB, MATLCODE, QTY, TERM, OPCODE FROM MODA WHERE ID = ?", {modaId}),
              QStringList{"2007-08-27 00:00:00|02|2007-08-27 14:05:09|14:05|00:00|00001003|0402|600|0|NULL"});
    EXPECT_EQ(rows("SELECT TERMID, EMPLID, TIME, JOB, MATLCODE, \"DESC\", SIZE, QTY FROM INV WHERE rowid = (SELECT max(rowid) FROM INV)"),
              QStringList{"00|02|2007-08-27 14:05:09|00001003|0402|2/P NCR WHITE/CANARY|8.5x11|-600"});
    // The code row is ORDERBY 1 and the quantity row ORDERBY 2, both linked to the new MODA row.
    // LOGINTIME keeps only the time, on the 1899-12-30 date.
    EXPECT_EQ(rows("SELECT LOGINTIME, ELAPSED, CODE, ORDERBY, MODAID FROM JOB WHERE JOB = '00001003' ORDER BY ID DESC LIMIT 2"),
              (QStringList{QStringLiteral("1899-12-30 14:05:09|00:00|600|2|%1").arg(modaId.toString()),
                           QStringLiteral("1899-12-30 14:05:09|00:00|0402|1|%1").arg(modaId.toString())}));
}

TEST_F(MaterialEntryStoreTest, EmptyCartonSizeAndUsedCountAsOneAndZero)
{
    // An empty carton size counts as 1 thousand, so 600 sheets is 0.6. AVAIL goes 10 to 9.4, an
    // empty USED goes 0 to -0.6, and a NULL AUG goes 0 to 0.6.
    exec("UPDATE STOCK SET THOUSPERCTN = '', AVAIL = '10', USED = '', AUG = NULL WHERE STOCKID = '0402'");
    ASSERT_TRUE(book("0402", "600").ok());
    EXPECT_EQ(stock("0402"), QStringList{"0402|2/P NCR WHITE/CANARY|8.5x11|9.4|-0.6|0.6"});
}

TEST_F(MaterialEntryStoreTest, ACodeNotInStockBecomesANonStockRow)
{
    // 2000 sheets at 1 thousand a carton is 2 cartons, taken from a new row that starts at zero:
    // -2, -2 and 2.
    ASSERT_TRUE(book("12", "2000").ok());
    EXPECT_EQ(stock("0012"), QStringList{"0012|NON-STOCK|8.5x11|-2|-2|2"});
    EXPECT_EQ(scalar("SELECT \"DESC\" || ' ' || SIZE FROM INV WHERE MATLCODE = '0012'").toString(), "NON-STOCK 8.5x11");
}

TEST_F(MaterialEntryStoreTest, BadEntriesAreRefusedAndWriteNothing)
{
    const QString was = counts();
    // The last case repeats the first to check the whole message text.
    const struct { const char *code, *qty, *says; } cases[] = {
        {"12345", "100", "too long"}, {"0101", "", "quantity"}, {"0101", "0", "more than 0"},
        {"0101", "123456789", "too large"}, {"0101", "12a", "whole number"}, {"", "100", "material code"},
        {"12345", "100", "Matl Code is too long: it can have at most 4 characters."},
    };
    for (const auto &c : cases) {
        const Outcome o = book(QString::fromLatin1(c.code), QString::fromLatin1(c.qty));
        EXPECT_TRUE(o.isRefused()) << c.code << "/" << c.qty;
        EXPECT_TRUE(o.message().contains(QString::fromLatin1(c.says))) << o.message().toStdString();
    }
    EXPECT_EQ(counts(), was);
}

TEST_F(MaterialEntryStoreTest, CompatibleModeWritesTheLinesOfThisBookingEvenBesideAnIdenticalOne)
{
    compatibleMode();
    // A non-stock item: stock.dat has no record and stays as it was.
    ASSERT_TRUE(book("0012", "500").ok());
    // A minute later, so the second booking's lines read 14:06.
    m_clock.advanceSeconds(60);
    ASSERT_TRUE(book("0012", "500").ok());
    EXPECT_FALSE(QFile::exists(dosDir() + "stock.dat"));
    const QByteArray day = dosFile("moda0827.07");
    EXPECT_EQ(day, QByteArray("0202 14:05 14:05 00:00 00001003 0012  500     \r\n"
                              "0202 14:06 14:06 00:00 00001003 0012  500     \r\n"));
    const QByteArray detail = dosFile("00001003.dat");
    // Five 35-byte records: the first holds the count 5, and records 3 and 4 are the second
    // booking's code and quantity lines.
    ASSERT_EQ(detail.size(), 35 * 5);
    EXPECT_EQ(detail.left(35).trimmed(), QByteArray("5"));
    EXPECT_EQ(detail.mid(3 * 35, 35), QByteArray("020208/27/0714:0614:0600:000012    "));
    EXPECT_EQ(detail.mid(4 * 35, 35), QByteArray("020208/27/0714:0614:0600:00500     "));
    // Passes when inv0827.07 has bytes or any inv file exists in the DOS folder.
    EXPECT_FALSE(dosFile("inv0827.07").isEmpty() && QDir(dosDir()).entryList({"inv*"}, QDir::Files).isEmpty());
}

// stock.dat holds 12 cartons of item 0402; the DOS version books 1 of it in
// place under its record's lock, after STOCK last read the file; then the
// program books 200 sheets (0.2 cartons). Both bookings stand in stock.dat
// and in STOCK, and the next refresh of the stock reads the same figures.
TEST_F(MaterialEntryStoreTest, ABookingMovesStockDatsFiguresAsTheDosVersionLeftThem)
{
    compatibleMode();
    // One carton a thousand: the DOS booking of 1 carton plus 200 sheets (0.2 cartons) takes AVAIL
    // from 12 to 10.8 and USED from 3 to 1.8, and raises AUG from 0 to 1.2.
    exec("UPDATE STOCK SET THOUSPERCTN = '1', AVAIL = '12', USED = '3', AUG = '0' WHERE STOCKID = '0402'");
    const QString file = dosDir() + "stock.dat";
    StockFields other, item;
    other.stockId = "   101";
    // numbers[11] is what dosStockFigures reads back first, AVAIL: 40 here and 12 for item 0402.
    other.numbers[11] = 40;
    item.record = 2;
    item.stockId = "   402";
    item.numbers[11] = 12;
    item.used = 3;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stockRecord(other) + stockRecord(item));
    }
    dosVersionBooksStock(file, "0402", 8, 1);

    ASSERT_TRUE(book("0402", "200").ok());
    const QList<double> figures = dosStockFigures(file, "0402");
    ASSERT_EQ(figures.size(), 14);
    EXPECT_NEAR(figures[0], 10.8, 1e-5) << "AVAIL";
    EXPECT_NEAR(figures[1], 1.8, 1e-5) << "USED";
    EXPECT_NEAR(figures[2 + 7], 1.2, 1e-5) << "AUG";
    EXPECT_EQ(stock("0402"), QStringList{"0402|2/P NCR WHITE/CANARY|8.5x11|10.8|1.8|1.2"});
    EXPECT_EQ(dosStockFigures(file, "0101").value(0), 40) << "no other item moves";

    dosimport::DosLoader loader;
    loader.DosDir = dosDir();
    auto db = open();
    // Refreshing STOCK from stock.dat must read back the figures the booking wrote.
    const auto refreshed = loader.refreshItems(*db, {QStringLiteral("STOCK")});
    ASSERT_TRUE(refreshed.errors.isEmpty()) << refreshed.errors.toStdString();
    EXPECT_EQ(rows("SELECT AVAIL, USED, AUG FROM STOCK WHERE STOCKID = '0402'"), QStringList{"10.8|1.8|1.2"});
}

TEST_F(MaterialEntryStoreTest, ADosFailureUndoesTheStockChangeToo)
{
    compatibleMode();
    // A folder in the detail file's place makes the DOS write fail.
    QDir().mkpath(dosDir() + "00001003.dat");
    const QStringList before = stock("0101");
    const QString was = counts();
    const Outcome o = book("0101", "5000");
    ASSERT_FALSE(o.ok());
    EXPECT_EQ(stock("0101"), before);
    EXPECT_EQ(counts(), was);
    EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), QStringList()) << "the day's lines written before the failure are taken back";
}

} // namespace dk::test
