// The job-entry view's loaders: JOBLOG, SALESMEN, STOCK and PROD filled from
// byte-built DOS files while they are empty.
#include "ImportFixture.h"

#include "database/JobTables.h"
#include "database/ProgramState.h"
#include "dos/import/TableLoaders.h"

#include <QDir>
#include <QProcess>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {
// Tests of the loaders that fill JOBLOG, SALESMEN, STOCK and PROD from DOS files built byte by
// byte. Each test writes a file into the DOS folder, calls a loader on the shared database, and
// checks the resulting rows with rows() or count() and the messages the scripted prompter
// collected. A damaged file or a broken rule should give one message and leave the table empty. A
// missing JOBLOG, SALESMEN or PROD table should be made even without its file. The last tests run
// three helper processes against one database and check that the job log loads once.
class TableLoaders : public ImportTest {};

// Builds a job register: a header record naming the last record, then one record per job. The
// header is record 1, so two jobs give a header naming record 3, and the second job is record 3.
QByteArray jobLog(const QList<JobFields> &jobs)
{
    QByteArray all = lastRecordHeader(jobs.size() + 1, 255);
    for (const JobFields &j : jobs)
        all += jobLogRecord(j);
    return all;
}
} // namespace

TEST_F(TableLoaders, JobLogRecordsBecomeRowsByTheirRules)
{
    JobFields a;
    JobFields b;
    b.job = "00005678"; // blanks around the digits are no job number of the register (HostileFiles)
    b.start = "12/31/98";
    // A blank date becomes NULL in DUEDATE, as the 00005678 row shows.
    b.due = " /  / ";
    b.estCost = "   12.50";
    b.qty = "0";
    b.status = "1";
    // A stock number with blanks is stored as read ("  12"), while the default record's number
    // comes out as 0012.
    b.stock = "  12";
    b.acctName = "";
    // A blank job number and one with letters make no row, so five records give only three rows.
    JobFields blank;
    blank.job = "        ";
    JobFields letters;
    letters.job = "AB123456";
    JobFields c;
    c.job = "00000042";
    // The expected 00000042 row shows a negative quantity stored as 1, an empty cost as 0 and a
    // blank status as 0.
    c.qty = "-3";
    c.estCost = "";
    c.status = " ";
    writeDos(QStringLiteral("Job.log"), jobLog({a, b, blank, letters, c}));

    loadJobLog(sharedDatabase());

    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, STARTDATE, DUEDATE, ACCTNAME, ESTCOST, QTY, STATUS, STOCKNO, \"DESC\", DESCRIPTION, CSRCODE "
                                  "FROM JOBLOG ORDER BY JOB")),
              QStringList({"00000042|2007-08-20 00:00:00|2007-09-01 00:00:00|ACME PRINTING|0|1|0|0012|BUSINESS CARDS|BUSINESS CARDS TWO SIDED|07",
                           "00001234|2007-08-20 00:00:00|2007-09-01 00:00:00|ACME PRINTING|12.5|500|0|0012|BUSINESS CARDS|BUSINESS CARDS TWO SIDED|07",
                           "00005678|1998-12-31 00:00:00|<null>||12.5|1|1|  12|BUSINESS CARDS|BUSINESS CARDS TWO SIDED|07"}));
}

TEST_F(TableLoaders, JobLogLoadsOnlyIntoAnEmptyTableAndADuplicateLoadsNothing)
{
    JobFields a;
    // Two records with the same job number give one message with code 3022 and no rows at all, not
    // even the first record's.
    writeDos(QStringLiteral("Job.log"), jobLog({a, a}));
    loadJobLog(sharedDatabase());
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("While loading Job.log:  3022-"))) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 0);

    // Once JOBLOG holds a row, the loader leaves it untouched and says nothing.
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB, \"DESC\") VALUES ('00000001', 'MINE')"));
    m_prompter.clear();
    loadJobLog(sharedDatabase());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG")), QStringList{"00000001"});
}

TEST_F(TableLoaders, AJobLogOfTheOlderLayoutLoadsWithoutTheJoinedDescription)
{
    db::TableDef older = jobLogLayout();
    // Without the DESCRIPTION column, the loader still fills DESC and DESC2. In the full layout
    // DESCRIPTION holds both of them joined by a space.
    older.fields.removeAt(older.fieldIndex(QStringLiteral("DESCRIPTION")));
    db().dropTable(QStringLiteral("JOBLOG"));
    db().createTable(older);
    JobFields a;
    writeDos(QStringLiteral("Job.log"), jobLog({a}));

    loadJobLog(sharedDatabase());

    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, \"DESC\", DESC2 FROM JOBLOG")), QStringList{"00001234|BUSINESS CARDS|TWO SIDED"});
}

TEST_F(TableLoaders, MissingTablesAreMadeEvenWithoutTheirFiles)
{
    for (const char *t : {"JOBLOG", "SALESMEN", "PROD"})
        db().dropTable(QString::fromLatin1(t));
    // No DOS files were written, yet each call must create its table; PROD stays empty.
    loadJobLog(sharedDatabase());
    loadSalesmen(sharedDatabase());
    setProd(sharedDatabase());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_TRUE(db().hasTable(QStringLiteral("JOBLOG")));
    EXPECT_TRUE(db().hasTable(QStringLiteral("SALESMEN")));
    EXPECT_TRUE(db().hasTable(QStringLiteral("PROD")));
    EXPECT_EQ(count(QStringLiteral("PROD")), 0);
}

TEST_F(TableLoaders, SalesmenSkipBlankIdsKeepIdsAsReadAndMarkAMissingSsn)
{
    // Only ids "01" and " 7" become rows. The blank id and the id with letters are skipped. Names
    // are trimmed, the name starting with a NUL byte is stored empty, and a missing SSN is marked
    // xxx-xx-xxxx.
    writeDos(QStringLiteral("SALESMAN.DAT"), salesmanRecord("01", "  SMITH  ", "123-45-6789") + salesmanRecord("  ", "NOBODY") +
                                                 salesmanRecord(" 7", QByteArray("\0JONES", 6)) + salesmanRecord("AB", "LETTERS"));
    loadSalesmen(sharedDatabase());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("SELECT SlsID, SlsName, SlsSSN, SlsCity FROM SALESMEN ORDER BY SlsID")),
              QStringList({" 7||xxx-xx-xxxx|", "01|SMITH|123-45-6789|"}));
}

TEST_F(TableLoaders, ProductsPassOverTheHeaderAndCodesThatAreNoNumbers)
{
    // The first record is the header and makes no row. The blank code and the code with letters
    // are skipped, and "5 " is stored as 05.
    writeDos(QStringLiteral("Product.dat"), productRecord("03", "Code=Last Record with File Initialized") + productRecord("01", "  FLYERS  ") +
                                                productRecord("  ", "BLANK") + productRecord("AB", "LETTERS") + productRecord("5 ", "") +
                                                productRecord("06", QByteArray("CARDS\0\0", 7)));
    setProd(sharedDatabase());
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    // A code is stored filled out, as the products view stores it: "5",
    // which an older save wrote, is 05.
    const QStringList got = rows(QStringLiteral("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID"));
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0], QStringLiteral("01|FLYERS"));
    EXPECT_EQ(got[1], QStringLiteral("05|"));
    // NUL bytes after the text of a description are kept, not trimmed.
    EXPECT_EQ(got[2], QStringLiteral("06|CARDS") + QString(2, QChar(0)));
}

// A product is one row whatever the file holds of it: a second record of
// its code, in either form, that an older save appended beside the first
// (the edit it made) takes the first one's place.
TEST_F(TableLoaders, AProductTheFileHoldsTwiceIsOneRowOfItsLaterRecord)
{
    // The first record, with code 05, is the header. The later "01" record and the "7 " record,
    // read as 07, replace the earlier records of their codes.
    writeDos(QStringLiteral("Product.dat"), productRecord("05", "") + productRecord("01", "A") + productRecord("07", "WALK TAGS") +
                                                productRecord("01", "B") + productRecord("7 ", "WALK TAGS TWO"));
    setProd(sharedDatabase());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID")),
              QStringList({"01|B", "07|WALK TAGS TWO"}));
}

TEST_F(TableLoaders, StockNumbersFollowTheNumberRuleAndAStopRecordEndsTheLoad)
{
    // STOCK is emptied so the loader has an empty table to fill.
    db().exec(QStringLiteral("DELETE FROM STOCK"));
    StockFields a;
    a.numbers[0] = 12345678;   // needs an exponent: 0
    a.numbers[1] = 0.00005;    // below 0.0001: 0
    a.numbers[2] = 9999999;
    a.numbers[3] = 0.0001;
    a.numbers[11] = 12.75;
    StockFields b;
    b.record = 2;
    // The id "7" is filled out to four digits, giving 0007.
    b.stockId = "7     ";
    b.desc = "";
    QByteArray stop = stockRecord(StockFields{});
    // A record whose first two bytes are blank stops the load, so the "99" record after it makes
    // no row.
    stop[0] = ' ';
    stop[1] = ' ';
    StockFields after;
    after.stockId = "99";
    writeDos(QStringLiteral("stock.dat"), stockRecord(a) + stockRecord(b) + stop + stockRecord(after));

    loadStock(sharedDatabase());

    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT STOCKID, RECORD, WTSHEET, BASISWT, OPTPERCMU, BINDEFFPERC, AVAIL, \"DESC\", USED, COST2IND, JAN "
                                  "FROM STOCK ORDER BY STOCKID")),
              QStringList({"0007|2|0.01|20|30|95|12||1.5|10|0", "0012|1|0|0|9999999|0.0001|12.75|20# BOND|1.5|10|0"}));
}

TEST_F(TableLoaders, StockFailuresAreShownAndLeaveNothing)
{
    db().exec(QStringLiteral("DELETE FROM STOCK"));
    StockFields big;
    big.stockId = "12345 ";
    // The second record's id, "12345", fails with code 3163. The first, valid record is not kept
    // either, so the table ends empty.
    writeDos(QStringLiteral("Stock.dat"), stockRecord(StockFields{}) + stockRecord(big));
    loadStock(sharedDatabase());
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("While loading Stock.dat:  3163-"))) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(count(QStringLiteral("STOCK")), 0);

    // A missing table with no stock file says which files it looked for.
    db().dropTable(QStringLiteral("STOCK"));
    QFile::remove(dos(QStringLiteral("Stock.dat")));
    m_prompter.clear();
    // With neither the table nor the file present, the message names both paths. Unlike JOBLOG,
    // SALESMEN and PROD, STOCK is not created.
    loadStock(sharedDatabase());
    EXPECT_EQ(m_prompter.lastMessage(), dos(QStringLiteral("Stock.dat")) + QStringLiteral(" or ") + state().dbPath + QStringLiteral(" not found."));
    EXPECT_FALSE(db().hasTable(QStringLiteral("STOCK")));
}

TEST_F(TableLoaders, WithoutADosFolderTheFilesAreLookedForInTheCurrentFolder)
{
    // Mode 0 with no DOS folder makes the loader read from the current folder. The file is still
    // written into m_dosDir, which is made current just for the call.
    state().mode = 0;
    state().dosDir.clear();
    writeDos(QStringLiteral("Product.dat"), productRecord("02", "") + productRecord("09", "POSTERS"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dosDir);
    setProd(sharedDatabase());
    // The current folder is restored before the checks, so a failing check cannot leave it
    // changed.
    QDir::setCurrent(before);
    EXPECT_EQ(rows(QStringLiteral("SELECT PRODUCTID, \"DESC\" FROM PROD")), QStringList{"09|POSTERS"});
}

TEST_F(TableLoaders, StationsLoadingAtOnceLoadTheJobLogOnce)
{
    QList<JobFields> jobs;
    // Job numbers are zero-filled to eight digits: 00000001 to 00003000.
    for (int j = 1; j <= 3000; ++j) {
        JobFields f;
        f.job = QByteArray::number(j).rightJustified(8, '0');
        jobs << f;
    }
    writeDos(QStringLiteral("Job.log"), jobLog(jobs));
    QList<QProcess *> stations;
    for (int i = 0; i < 3; ++i) {
        auto *p = new QProcess;
        // Each helper process acts as a station loading the same DOS folder into the same database
        // at once.
        p->start(QStringLiteral(DK_LOCK_HELPER), {state().dbPath, m_dosDir, QStringLiteral("load")});
        stations << p;
    }
    // Each station must report "loaded" and no message, such as a duplicate-key error from a
    // second load.
    for (QProcess *p : stations) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QByteArray out = p->readAllStandardOutput();
        EXPECT_TRUE(out.contains("loaded")) << out.constData();
        EXPECT_FALSE(out.contains("message:")) << out.constData();
        delete p;
    }
    // Exactly 3000 rows means the register was loaded once, not once per station.
    EXPECT_EQ(count(QStringLiteral("JOBLOG")), 3000);
}

TEST_F(TableLoaders, AFileThatIsNotWhatItsLayoutSaysIsShownByRecordAndLoadsNothing)
{
    JobFields negative;
    negative.job = "-0001234";
    JobFields noDate;
    noDate.job = "00001235";
    noDate.due = "12/45/07";
    QByteArray truncated = jobLog({JobFields{}, noDate});
    // Chopping 30 bytes cuts the last record short, while the header still names record 3.
    truncated.chop(30);
    struct Case {
        const char *what;
        QString file;
        QByteArray bytes;
        void (*loader)(db::Database &);
        QString table;
        QString says;
    };
    // Each case gives a file, its bytes, the loader for it, the table that must stay empty, and
    // the words the message must hold.
    const QList<Case> cases = {
        {"a negative job number", "Job.log", jobLog({JobFields{}, negative}), loadJobLog, "JOBLOG", "record 3: the job number \"-0001234\""},
        {"a due date that is no date", "Job.log", jobLog({noDate}), loadJobLog, "JOBLOG", "record 2: the due date \"12/45/07\""},
        {"a header of 99999", "Job.log", jobLog({JobFields{}}).replace(0, 6, " 99999"), loadJobLog, "JOBLOG", "names record 99999"},
        {"a register cut short", "Job.log", truncated, loadJobLog, "JOBLOG", "names record 3"},
        {"a control character in a name", "Salesman.dat", salesmanRecord("01", "SMI\x1bTH"), loadSalesmen, "SALESMEN", "record 1: the name"},
        {"a salesman cut short", "Salesman.dat", salesmanRecord("01", "SMITH") + "02 JONES", loadSalesmen, "SALESMEN", "record 2 is cut short"},
        {"a product header of 99", "Product.dat", productRecord("99", "") + productRecord("01", "FLYERS"), setProd, "PROD", "names record 99"},
        {"a stock file cut short", "Stock.dat", stockRecord(StockFields{}) + QByteArray(100, ' '), loadStock, "STOCK", "record 2 is cut short"},
    };
    // STOCK is emptied first, so an empty table after the stock case shows that case loaded
    // nothing.
    db().exec(QStringLiteral("DELETE FROM STOCK"));
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The folder is rebuilt for each case, so only that case's file is present.
        QDir(m_dosDir).removeRecursively();
        QDir().mkpath(m_dosDir);
        writeDos(k.file, k.bytes);
        m_prompter.clear();
        k.loader(sharedDatabase());
        ASSERT_EQ(m_prompter.messages().size(), 1);
        const QString shown = m_prompter.lastMessage();
        // Every damaged file gives code 63 and the same opening words, whatever the loader.
        EXPECT_TRUE(shown.startsWith(QStringLiteral("While loading %1:  63-The DOS file %1 is damaged: ").arg(k.file))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(k.says)) << shown.toStdString();
        EXPECT_EQ(count(k.table), 0);
    }
}

TEST_F(TableLoaders, JobLogLoadsTheJobsItsHeaderCountsAndNoRecordPastThem)
{
    JobFields a;
    JobFields stray;
    stray.job = "00001299";
    // The header counts one job, so the stray record written after it is ignored.
    writeDos(QStringLiteral("Job.log"), jobLog({a}) + jobLogRecord(stray));
    loadJobLog(sharedDatabase());
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB FROM JOBLOG")), QStringList{"00001234"});
}
