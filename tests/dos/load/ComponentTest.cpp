// The data-load component: what the DOS writers write loads back into the
// same rows, the day and detail files stay in step without duplicates, and
// damaged files are refused with the database unchanged.
#include "ImportFixture.h"
#include "ShopState.h"

#include "database/ProgramState.h"
#include "dos/files/DosError.h"
#include "dos/files/DosFiles.h"
#include "dos/files/DosFormat.h"
#include "dos/files/JobRegister.h"
#include "dos/load/DetailSync.h"
#include "dos/load/LoadSupport.h"
#include "dos/load/DosLoader.h"
#include "platform/text/Numbers.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

using namespace dk;
using namespace dk::test;
using namespace dk::dosimport;

namespace {
// The day file names used below ("MODA0827.07", "moda0827.07") and the detail dates "08/27/07" all
// carry this month, day and year, so the day import and day sync look at those files.
const QDate kToday(2007, 8, 27);

class Component : public ImportTest {
protected:
    // Builds a loader on the fixture's DOS directory with progress on. Each step start is recorded
    // as "init " plus its message and each step end as "reset", so a test can check which steps
    // ran.
    DosLoader component()
    {
        DosLoader c;
        c.DosDir = m_dosDir;
        c.ShowProgress = true;
        c.onStepStart = [this](int, int, const QString &m) { m_events << QStringLiteral("init ") + m; };
        c.onStepEnd = [this] { m_events << QStringLiteral("reset"); };
        return c;
    }
    // Shared by every loader that component() makes in one test, because the callbacks capture
    // this.
    QStringList m_events;
};
} // namespace

// The shop is written once through the DOS writers, loaded into a second, empty database, and then
// every listed query must give the same rows in both.
TEST_F(Component, WhatTheWritersWriteLoadsBackIntoTheSameRows)
{
    writeShopThroughTheWriters();
    ASSERT_FALSE(HasFatalFailure());
    auto &d = db();

    // Everything into a second, new database.
    QDir().mkpath(path(QStringLiteral("other")));
    const QString first_ = state().dbPath;
    const QString otherPath = useNewShop(path(QStringLiteral("other")), false);
    // The program state is pointed back at the directory the writers filled before the second
    // database is loaded.
    state().dosDir = m_dosDir;
    auto other = db::Database::open(otherPath, db::Database::Mode::Private);
    DosLoader c = component();
    {
        // The import runs inside a transaction that is committed only after a successful outcome.
        // On a failed ASSERT the test returns and the transaction ends without a commit.
        db::Transaction t(*other);
        const Outcome o = c.importAll(*other);
        ASSERT_TRUE(o.ok()) << o.message().toStdString();
        t.commit();
    }
    // Times are compared on characters 12 to 16 only. For example '1899-12-30 08:00:00' gives
    // "08:00". JOB and MODA are ordered by ID and rowid, so the rows must also come back in the
    // order they were inserted.
    const QStringList queries = {
        "SELECT DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay FROM DEPTS ORDER BY DEPTID",
        "SELECT DEPTID, OPN, \"DESC\", \"PERCENT\", OpCode FROM OPN ORDER BY DEPTID, OPN",
        "SELECT DEPTID, OPN, STD FROM DEPTSTD ORDER BY DEPTID, OPN",
        "SELECT * FROM EMPLOYEES ORDER BY EMPLID",
        "SELECT * FROM PROD ORDER BY PRODUCTID",
        "SELECT OPCODE, RECNUM FROM CONCUR ORDER BY RECNUM",
        "SELECT JOB, STARTDATE, PROOFDATE, DUEDATE, ACCTNO, ACCTNAME, PRODCODE, PHONE, QUOTENO, ESTCOST, STOCKNO, \"DESC\", DESC2, QTY, "
        "STATUS, PRESSDATE, BINDDATE, ESTHRS, CSRCODE FROM JOBLOG ORDER BY JOB",
        "SELECT JOB, DATE, EMPLID, SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, CODE, ORDERBY FROM JOB ORDER BY ID",
        "SELECT DATE, EMPLID, SUBSTR(LOGINTIME, 12, 5), SUBSTR(LOGOUTTIME, 12, 5), ELAPSED, JOB, OPCODE, MATLCODE, QTY FROM MODA ORDER BY rowid",
        "SELECT STOCKID, AVAIL, USED, AUG, \"DESC\" FROM STOCK ORDER BY STOCKID"};
    for (const QString &q : queries) {
        const QStringList want = rowsOf(d, q);
        // A non-empty source keeps two empty tables from passing as equal.
        EXPECT_FALSE(want.isEmpty()) << q.toStdString();
        EXPECT_EQ(rowsOf(*other, q), want) << q.toStdString();
    }
    EXPECT_TRUE(m_events.contains(QStringLiteral("init Loading job log...")));
    Q_UNUSED(first_);
}

// The full import keeps a product once, filled out as the products view
// stores it, whatever the file holds of it: a code written short ("7"), and a
// second record of a code that an older save appended beside the first
// (the edit it made, which takes the first one's place).
TEST_F(Component, AProductTheFileHoldsTwiceIsImportedOnceOfItsLaterRecord)
{
    // The expected rows trace as follows. "7 " becomes 07 and so collides with the later "07"
    // record. The second 01 replaces the first. The leading record with code 05 becomes no row.
    writeDos(QStringLiteral("Product.dat"), productRecord("05", "Code=Last Record with File Initialized") + productRecord("01", "CARDS") +
                                                productRecord("7 ", "WALK TAGS") + productRecord("01", "CARDS TWO") +
                                                productRecord("07", "WALK TAGS TWO"));
    DosLoader c = component();
    db::Transaction t(db());
    const Outcome o = c.importAll(db());
    ASSERT_TRUE(o.ok()) << o.message().toStdString();
    t.commit();
    EXPECT_EQ(rows(QStringLiteral("SELECT PRODUCTID, \"DESC\" FROM PROD ORDER BY PRODUCTID")),
              QStringList({"01|CARDS TWO", "07|WALK TAGS TWO"}));
}

TEST_F(Component, DayAndDetailFilesStayInStepWithoutDuplicates)
{
    // The first two lines are identical and must stay as two rows. The third fills MATLCODE and
    // QTY instead of OPCODE.
    writeDos(QStringLiteral("MODA0827.07"), modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") +
                                                modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001") +
                                                modaLine("09", "10:00", "10:00", "00:00", "00001235", "0012", "250"));
    // The header's first argument counts the header itself: 4 here for the header plus three
    // records, as header(2) with one record is used elsewhere.
    writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(4, 35) + detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001") +
                                                 detailRecord("07", "08/27/07", "10:00", "10:00", "00:00", "0012") +
                                                 detailRecord("07", "08/27/07", "10:00", "10:00", "00:00", "500"));
    // The file held the line of 26 August and has dropped it; it never held
    // the one of 25 August (booked while the DOS files were not kept).
    db().exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, INDOSFILE) VALUES "
                             "('00001234','2007-08-27 00:00:00','07','1899-12-30 08:00:00','1899-12-30 09:30:00','01:30','01001',NULL), "
                             "('00001234','2007-08-26 00:00:00','07','1899-12-30 13:00:00','1899-12-30 14:00:00','01:00','01002',1), "
                             "('00001234','2007-08-25 00:00:00','07','1899-12-30 13:00:00','1899-12-30 14:00:00','01:00','01003',NULL)"));
    // This is the lowest ID, the 27 August row inserted first. It matches the file's first line
    // and must be updated in place, not replaced.
    const qint64 kept = db().scalar(QStringLiteral("SELECT MIN(ID) FROM JOB")).toLongLong();
    DosLoader c = component();
    // The second pass must change nothing; any duplicate row would show in the expectations. Job
    // 00009999 has no detail file in the directory and must not make the step fail.
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(c.importDay(db(), true, kToday).ok());
        ASSERT_TRUE(c.importJobDetail(db(), true, DosLoader::jobList({"00001234", "00009999"}), false).ok());
    }
    // Job 00001235's line stores 0012 and 250 as material code and quantity, with a null operation
    // code.
    EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, SUBSTR(LOGINTIME, 12, 5), JOB, OPCODE, MATLCODE, QTY FROM MODA ORDER BY rowid")),
              QStringList({"07|08:00|00001234|01001|<null>|<null>", "07|08:00|00001234|01001|<null>|<null>", "09|10:00|00001235|<null>|0012|250"}));
    // The line the file no longer holds is gone, the one it never held
    // stays; the matching one kept its identity, and every line the file
    // holds is marked as held.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID = %1, CODE, ORDERBY, INDOSFILE FROM JOB ORDER BY ID").arg(kept)),
              QStringList({"1|01001|<null>|1", "0|01003|<null>|<null>", "0|0012|1|1", "0|500|2|1"}));
}

TEST_F(Component, LinesMatchTheirRowsHoweverTheirFieldsAreWritten)
{
    // Each line once in the file: the first sync adds it, the second finds
    // its row (a line that did not match its own row would be added again).
    struct Case {
        // Name of the case, reported through SCOPED_TRACE when an expectation fails.
        const char *what;
        QByteArray day;    // a line of the day file
        QByteArray detail; // a line of the job's detail file
        QString shown;     // EMPLID, LOGINTIME, CODE of the rows
    };
    // In the second case, byte 0xE9 in the files must come out as U+00E9 in the rows. The third
    // and fourth cases show " 8:00", "8:00 " and "8/27/07 " matched to the row that holds "08:00"
    // and 27 August.
    const Case cases[] = {
        {"as the DOS programs write them", modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"),
         detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "01001"), "07|08:00|01001"},
        {"a code beyond ASCII", modaLine("07", "08:00", "09:30", "01:30", "00001234", "0100\xe9"),
         detailRecord("07", "08/27/07", "08:00", "09:30", "01:30", "0100\xe9"), QStringLiteral("07|08:00|0100\u00e9")},
        {"times without their leading zero", modaLine("07", " 8:00", " 9:30", "01:30", "00001234", "01001"),
         detailRecord("07", "08/27/07", "8:00 ", "9:30 ", "01:30", "01001"), "07|08:00|01001"},
        {"a date without its leading zero", modaLine("07", "08:00", "09:30", "01:30", "00001234", "01001"),
         detailRecord("07", "8/27/07 ", "08:00", "09:30", "01:30", "01001"), "07|08:00|01001"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Both tables are emptied for each case, so a single expected row proves that the second
        // sync found the first one's row.
        db().exec(QStringLiteral("DELETE FROM MODA"));
        db().exec(QStringLiteral("DELETE FROM JOB"));
        writeDos(QStringLiteral("moda0827.07"), k.day);
        writeDos(QStringLiteral("00001234.dat"), lastRecordHeader(2, 35) + k.detail);
        for (int run = 0; run < 2; ++run) {
            // The sync functions are called directly, without the loader and without a
            // transaction.
            syncDayFile(db(), dos(QStringLiteral("moda0827.07")), kToday);
            syncDetailFile(db(), dos(QStringLiteral("00001234.dat")), QStringLiteral("00001234"), true);
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, SUBSTR(LOGINTIME, 12, 5), OPCODE FROM MODA")), QStringList{k.shown});
        EXPECT_EQ(rows(QStringLiteral("SELECT EMPLID, SUBSTR(LOGINTIME, 12, 5), CODE FROM JOB")), QStringList{k.shown});
    }
}

TEST_F(Component, DamagedFilesAreRefusedWithAClearTextAndChangeNothing)
{
    struct Case {
        const char *what;
        QString file;
        QByteArray bytes;
        const char *says;
    };
    // Each case breaks one file in a different way. A header that claims five employees with one
    // record behind it, a detail header that claims three records with one behind it, a date of
    // letters, and a time with a letter in it.
    const QList<Case> cases = {
        {"header naming too many employees", "Employee.dat", employeeHeaderRecord(5) + employeeRecord(1, "07", "JANE", "8"), "names record 5"},
        {"truncated detail file", "00001234.dat", lastRecordHeader(3, 35) + detailRecord("07", "08/27/07", "08:00", "09:00", "01:00", "01001"),
         "names record 3"},
        {"date that is no date", "00001234.dat", lastRecordHeader(2, 35) + detailRecord("07", "AB/CD/EF", "08:00", "09:00", "01:00", "01001"),
         "is not a date"},
        {"time that is no time", "moda0827.07", modaLine("07", "8x:00", "09:00", "01:00", "00001234", "01001"), "not a time"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Only the damaged file exists in each pass, so the other steps find no file of theirs.
        QDir(m_dosDir).removeRecursively();
        QDir().mkpath(m_dosDir);
        writeDos(k.file, k.bytes);
        // This snapshot is taken before the load and compared with the database after the
        // rollback.
        const QStringList before = everything();
        DosLoader c = component();
        db::Transaction t(db());
        // All three steps run even when an earlier one fails. Their texts are joined, and the
        // damaged file's name and cause must be somewhere in the result.
        const QString text = [&] {
            JoinedTexts j;
            j.add(c.importEmployees(dos(QStringLiteral("Employee.dat")), db(), true, true));
            j.add(c.importDay(db(), true, kToday));
            j.add(c.importJobDetail(db(), true, DosLoader::jobList({"00001234"}), false));
            return j.text();
        }();
        t.rollback();
        EXPECT_TRUE(text.contains(QString::fromLatin1(k.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(k.file)) << text.toStdString();
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Component, RandomBytesNeverLoadHalfAFile)
{
    // The fixed seed makes the random files the same on every run.
    QRandomGenerator rng(42);
    // Each pass writes 3000 random bytes under one file name, with no other file present.
    for (const QString name : {"Employee.dat", "job.log", "stock.dat", "00001234.dat", "moda0827.07", "concur.brk"}) {
        SCOPED_TRACE(name.toStdString());
        QDir(m_dosDir).removeRecursively();
        QDir().mkpath(m_dosDir);
        QByteArray junk(3000, '\0');
        for (char &ch : junk)
            ch = char(rng.bounded(256));
        writeDos(name, junk);
        const QStringList before = everything();
        DosLoader c = component();
        db::Transaction t(db());
        JoinedTexts j;
        j.add(c.importBreakCodes(dos(QStringLiteral("concur.brk")), db(), true, true));
        j.add(c.importEmployees(dos(QStringLiteral("Employee.dat")), db(), true, true));
        j.add(c.importJobLog(dos(QStringLiteral("job.log")), db(), true, true));
        j.add(c.importStock(dos(QStringLiteral("stock.dat")), db(), true, true));
        j.add(c.importDay(db(), true, kToday));
        j.add(c.importJobDetail(db(), true, DosLoader::jobList({"00001234"}), false));
        // If no step reported anything, the random bytes loaded and are committed. Otherwise the
        // rollback must leave the database exactly as the snapshot shows.
        if (j.empty()) {
            t.commit();
        } else {
            t.rollback();
            EXPECT_EQ(everything(), before);
        }
    }
}

TEST_F(Component, AFileThatVanishesBeforeItIsReadIsAFailure)
{
    // No file was written. A missing file must throw Error here rather than return an outcome.
    EXPECT_THROW(syncDetailFile(db(), dos(QStringLiteral("00001234.dat")), QStringLiteral("00001234"), true), Error);
    EXPECT_THROW(syncDayFile(db(), dos(QStringLiteral("moda0827.07")), kToday), Error);
}

TEST_F(Component, TheCustomerFileCannotBeReadAndOtherLoadsNothing)
{
    // The customer file, filled with 500 'x' bytes, is refused by name. A later importOther must
    // then succeed without changing any row.
    writeDos(QStringLiteral("halvorst.cli"), QByteArray(500, 'x'));
    DosLoader c = component();
    const Outcome customers = c.importCustomers(dos(QStringLiteral("halvorst.cli")), db(), true, true);
    EXPECT_TRUE(customers.isRefused());
    EXPECT_TRUE(customers.message().contains(QStringLiteral("halvorst.cli cannot be read")));
    const QStringList before = everything();
    EXPECT_TRUE(c.importOther(db(), true, true).ok());
    EXPECT_EQ(everything(), before);
}

// The first non-empty text starts the join, and every later result adds a line break before
// itself, empty or not. For example {"", "B", "", "D"} gives "B", then "\n" for the empty one,
// then "\nD": "B\n\nD". Empty results before the first text add nothing.
TEST(JoinedLoaderTexts, EveryTextAfterAFailureStartsWithALineBreak)
{
    struct Case {
        QStringList results;
        QString joined;
    };
    const QList<Case> cases = {
        {{"", "", "", ""}, ""},
        {{"A", "", "", "D"}, "A\n\n\nD"},
        {{"", "", "C", ""}, "C\n"},
        {{"A", "", "", ""}, "A\n\n\n"},
        {{"", "B", "", "D"}, "B\n\nD"},
    };
    for (const Case &k : cases) {
        JoinedTexts j;
        for (const QString &r : k.results)
            j.add(r);
        EXPECT_EQ(j.text(), k.joined) << k.results.join(',').toStdString();
    }
}

TEST(LoaderFields, NumbersAndDatesReadAsTheDosFilesWriteThem)
{
    // The number rule as a pattern: blanks around an optionally signed decimal number.
    const auto byPattern = [](const QString &text) -> std::optional<double> {
        // Static, so the pattern is compiled once. \z anchors at the very end of the text, so a
        // trailing newline does not match.
        static const QRegularExpression re(QStringLiteral("^ *([+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)) *\\z"));
        const auto m = re.match(text);
        bool ok = false;
        const double v = m.hasMatch() ? m.captured(1).toDouble(&ok) : 0;
        return ok ? std::optional<double>(v) : std::nullopt;
    };
    // The pattern decides every case. "12." and ".5" are numbers, "." and "-" are not, "1e5" and
    // "1 2" are refused, and "0012" reads as 12.
    for (const char *t : {"12", " 7 ", "-3", "12.50", ".5", "12.", "+4", "", "  ", "1 2", "A1", "1e5", "--1", "1.2.3", "$5", "0012", "-", "."}) {
        const auto mine = text::numberOf(QString::fromLatin1(t));
        const auto theirs = byPattern(QString::fromLatin1(t));
        EXPECT_EQ(mine.has_value(), theirs.has_value()) << t;
        if (mine && theirs) {
            EXPECT_DOUBLE_EQ(*mine, *theirs) << t;
        }
    }
    // A two-digit year 98 reads as 1998 and 07 as 2007. A four-digit year with a leading blank is
    // accepted too.
    EXPECT_EQ(dosDate(QStringLiteral("12/31/98")), QDate(1998, 12, 31));
    EXPECT_EQ(dosDate(QStringLiteral("08/27/07")), QDate(2007, 8, 27));
    EXPECT_EQ(dosDate(QStringLiteral(" 8/27/2007")), QDate(2007, 8, 27));
    // These are refused: blanks, blank fields, 30 February, month 13, dashes, and a one-digit
    // year.
    for (const char *bad : {"        ", "  /  /  ", "02/30/07", "13/01/07", "AB/CD/EF", "08-27-07", "08/27/7"})
        EXPECT_FALSE(dosDate(QString::fromLatin1(bad)).has_value()) << bad;
    EXPECT_EQ(zeroPaddedNumber(1234, 8), QStringLiteral("00001234"));
    // The sign is written before the padding, so -3 at width 8 gives nine characters.
    EXPECT_EQ(zeroPaddedNumber(-3, 8), QStringLiteral("-00000003"));
}
