/*
 * Tests LabourLineStore's edit and delete of JOB lines, checking that each line's MODA transaction
 * and EMPL_SUMMARY minutes stay in step. The helpers book through TimeEntryStore or
 * MaterialEntryStore, read a line back, save an edited copy against its before copy, or remove a
 * line. Each helper opens its own handle with open(). modaOf follows JOB.MODAID to the linked MODA
 * row, so a test can see which transaction a line owns.
 */
#include "LabourFixture.h"

#include "shop/labour/LabourLineStore.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"
#include "shop/DosWriteContext.h"

namespace dk::test {

using namespace labour;

class LabourLineStoreTest : public LabourTest {
protected:
    // Books employee 02 on job 00001009 for 24 Aug 2007 and returns the id of the line just
    // written.
    qint64 bookTime(const char *start, const char *end, const char *code = "02002")
    {
        auto db = open();
        TimeEntryStore s(*db, shop::dosContext());
        // Each call adds a separate booking, so two calls with the same times give twin
        // transactions with equal values.
        EXPECT_TRUE(s.save({"02", QDate(2007, 8, 24), test::jobNo("00001009"), QString::fromLatin1(code), start, end}, m_clock.now()).ok());
        return s.lastLineId();
    }
    // 500 sheets of stock 0012: the id of the booking's code line (its
    // quantity line follows it).
    qint64 bookMaterial()
    {
        auto db = open();
        MaterialEntryStore m(*db, shop::dosContext());
        EXPECT_TRUE(m.save({"02", test::jobNo("00001009"), "0012", "500"}, m_clock.now()).ok());
        return m.lastLineId();
    }
    LabourLine line(qint64 id)
    {
        auto db = open();
        // Read from a fresh handle, so the line reflects what the last save or remove left.
        return *LabourLineStore(*db).line(id);
    }
    Outcome save(LabourLine &l, const LabourLine &before)
    {
        auto db = open();
        // save takes the edited line with its before copy; the job number is l.job passed through
        // jobNo.
        return LabourLineStore(*db).save(jobNo(l.job), l, before, shop::dosContext());
    }
    Outcome remove(qint64 id)
    {
        auto db = open();
        return LabourLineStore(*db).remove(id, shop::dosContext());
    }
    QStringList modaOf(qint64 lineId)
    {
        // Each result row is the columns joined by '|', with NULL columns shown as "NULL", as the
        // expectations below read them.
        return rows("SELECT m.EMPLID, m.DATE, m.SLOGINTIME, m.SLOGOUTTIME, m.ELAPSED, m.OPCODE, m.MATLCODE, m.QTY FROM JOB j "
                    "JOIN MODA m ON m.ID = j.MODAID WHERE j.ID = ?", {lineId});
    }
    int minutes(const char *empl, const QDate &day)
    {
        return scalar("SELECT MINUTES FROM EMPL_SUMMARY WHERE EmplNo = ? AND DATE = ?", {empl, day}).toInt();
    }
};

TEST_F(LabourLineStoreTest, EditingALineUpdatesItsOwnTransactionAndMovesTheMinutes)
{
    const qint64 a = bookTime("08:00", "09:30");
    // Identical values mean a match by value alone could not tell a from b; only b's own link can
    // pick its transaction.
    const qint64 b = bookTime("08:00", "09:30"); // an identical booking
    const int modaRows = count("MODA");
    const int was = minutes("02", QDate(2007, 8, 24));

    LabourLine before = line(b);
    LabourLine edited = before;
    edited.values.code = QStringLiteral("02003");
    edited.values.end = QStringLiteral("10:00");
    // Elapsed is set by hand to fit 08:00 to 10:00.
    edited.values.elapsed = QStringLiteral("02:00");
    ASSERT_TRUE(save(edited, before).ok());
    EXPECT_EQ(modaOf(b), QStringList{"02|2007-08-24 00:00:00|08:00|10:00|02:00|02003|NULL|NULL"});
    EXPECT_EQ(modaOf(a), QStringList{"02|2007-08-24 00:00:00|08:00|09:30|01:30|02002|NULL|NULL"}) << "the twin is untouched";
    EXPECT_EQ(count("MODA"), modaRows);
    // The line grew from 01:30 to 02:00, so employee 02's day gains 30 minutes.
    EXPECT_EQ(minutes("02", QDate(2007, 8, 24)), was + 30);

    // Moved to another employee and day: the minutes move with it.
    before = line(b);
    edited = before;
    edited.values.emplId = QStringLiteral("05");
    edited.values.date = QDate(2007, 8, 20);
    ASSERT_TRUE(save(edited, before).ok());
    // The day held a's 90 plus b's 90 within was, and b's edit added 30. Moving b's 120 away
    // leaves was + 30 - 120 = was - 90.
    EXPECT_EQ(minutes("02", QDate(2007, 8, 24)), was - 90);
    // Employee 05's day shows b's 120 minutes alone.
    EXPECT_EQ(minutes("05", QDate(2007, 8, 20)), 120);
    // The first 23 characters are the employee and date columns: "05|2007-08-20 00:00:00|".
    EXPECT_EQ(modaOf(b).value(0).left(23), "05|2007-08-20 00:00:00|");
}

TEST_F(LabourLineStoreTest, DeletingALineDeletesItsTransactionAndItsMinutes)
{
    const qint64 a = bookTime("08:00", "09:30");
    const qint64 b = bookTime("08:00", "09:30");
    const int modaRows = count("MODA");
    const int was = minutes("02", QDate(2007, 8, 24));
    // a's transaction id is kept to prove that removing b leaves it standing.
    const qint64 twinModa = scalar("SELECT MODAID FROM JOB WHERE ID = ?", {a}).toLongLong();
    ASSERT_TRUE(remove(b).ok());
    EXPECT_EQ(count("MODA"), modaRows - 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM MODA WHERE ID = ?", {twinModa}).toInt(), 1);
    // b's 90 minutes leave the day along with it.
    EXPECT_EQ(minutes("02", QDate(2007, 8, 24)), was - 90);
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE ID = ?", {b}).toInt(), 0);
}

TEST_F(LabourLineStoreTest, AnUnlinkedLineFindsItsTransactionByValueOnceAndKeepsIt)
{
    // A line written before lines were linked (by the DOS import, say).
    const qint64 id = scalar("SELECT min(ID) FROM JOB WHERE JOB = '00001003' AND ORDERBY IS NULL").toLongLong();
    // Unlinking the line makes the save find its transaction by value.
    exec("UPDATE JOB SET MODAID = NULL WHERE ID = ?", {id});
    ASSERT_TRUE(scalar("SELECT MODAID FROM JOB WHERE ID = ?", {id}).isNull());
    const int modaRows = count("MODA");
    LabourLine before = line(id);
    LabourLine edited = before;
    edited.values.code = QStringLiteral("01002");
    ASSERT_TRUE(save(edited, before).ok());
    // The count is unchanged, so the save matched the existing row rather than inserting one.
    EXPECT_EQ(count("MODA"), modaRows) << "the matching transaction was updated, none added";
    // Column 5 in modaOf's order is OPCODE.
    EXPECT_EQ(modaOf(id).value(0).section('|', 5, 5), "01002");

    // With its transaction gone, a line's save makes a new one.
    exec("DELETE FROM MODA WHERE ID = (SELECT MODAID FROM JOB WHERE ID = ?)", {id});
    before = line(id);
    edited = before;
    edited.values.code = QStringLiteral("01003");
    ASSERT_TRUE(save(edited, before).ok());
    EXPECT_EQ(count("MODA"), modaRows);
    EXPECT_EQ(modaOf(id).value(0).section('|', 5, 5), "01003");
}

TEST_F(LabourLineStoreTest, MaterialRowsMirrorTheirBookingAndGoAsAPair)
{
    const qint64 codeRow = bookMaterial();
    // The quantity row follows the code row, so codeRow + 1 is kind 2.
    LabourLine before = line(codeRow + 1);
    ASSERT_EQ(before.kind, 2);
    LabourLine edited = before;
    edited.values.code = QStringLiteral("750");
    ASSERT_TRUE(save(edited, before).ok());
    // The quantity row's code 750 becomes QTY of the pair's one transaction. The times stay at the
    // fixed clock's 14:05 and OPCODE stays NULL.
    EXPECT_EQ(modaOf(codeRow), QStringList{"02|2007-08-27 00:00:00|14:05|14:05|00:00|NULL|0012|750"});

    before = line(codeRow);
    edited = before;
    edited.values.code = QStringLiteral("0013");
    ASSERT_TRUE(save(edited, before).ok());
    // Columns 6 and 7 are MATLCODE and QTY: the new code, with the 750 saved before kept.
    EXPECT_EQ(modaOf(codeRow + 1).value(0).section('|', 6, 7), "0013|750");

    const int modaRows = count("MODA");
    // Removing either row of a pair removes both rows and their one transaction.
    ASSERT_TRUE(remove(codeRow + 1).ok());
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE ID IN (?, ?)", {codeRow, codeRow + 1}).toInt(), 0);
    EXPECT_EQ(count("MODA"), modaRows - 1);
}

// A material booking is one booking: a row of it given another employee,
// day or time carries the other row with it, so that both stand where
// their one transaction does, whichever row is saved next.
TEST_F(LabourLineStoreTest, AMaterialRowGivenAnotherDayCarriesTheOtherRowOfItsBooking)
{
    const qint64 codeRow = bookMaterial();
    const int modaRows = count("MODA");
    const auto pair = [&] {
        // SUBSTR(LOGINTIME, 12, 5) takes the hh:mm out of "yyyy-MM-dd hh:mm:ss".
        return rows("SELECT EMPLID, SUBSTR(DATE, 1, 10), SUBSTR(LOGINTIME, 12, 5), CODE, ORDERBY FROM JOB WHERE ID IN (?, ?) ORDER BY ID",
                    {codeRow, codeRow + 1});
    };
    LabourLine before = line(codeRow);
    LabourLine edited = before;
    edited.values.emplId = QStringLiteral("05");
    edited.values.date = QDate(2007, 8, 20);
    edited.values.start = edited.values.end = QStringLiteral("09:10");
    ASSERT_TRUE(save(edited, before).ok());
    // Both rows moved together and kept ORDERBY 1 and 2.
    EXPECT_EQ(pair(), QStringList({"05|2007-08-20|09:10|0012|1", "05|2007-08-20|09:10|500|2"}));
    EXPECT_EQ(modaOf(codeRow + 1), QStringList{"05|2007-08-20 00:00:00|09:10|09:10|00:00|NULL|0012|500"});

    // The quantity row corrected: the booking stays on the day it was given.
    before = line(codeRow + 1);
    edited = before;
    edited.values.code = QStringLiteral("450");
    ASSERT_TRUE(save(edited, before).ok());
    EXPECT_EQ(pair(), QStringList({"05|2007-08-20|09:10|0012|1", "05|2007-08-20|09:10|450|2"}));
    EXPECT_EQ(modaOf(codeRow), QStringList{"05|2007-08-20 00:00:00|09:10|09:10|00:00|NULL|0012|450"});
    EXPECT_EQ(count("MODA"), modaRows);
}

TEST_F(LabourLineStoreTest, AStoredQuantityIsReadByItsLeadingNumberToFindItsBooking)
{
    const qint64 codeRow = bookMaterial();
    // A pair written before lines were linked, its quantity kept with a
    // blank and a word around it.
    exec("UPDATE JOB SET MODAID = NULL WHERE ID IN (?, ?)", {codeRow, codeRow + 1});
    // Only the leading number, 500, can match the booking's QTY.
    exec("UPDATE JOB SET CODE = ' 500 sh' WHERE ID = ?", {codeRow + 1});
    const int modaRows = count("MODA");
    const LabourLine before = line(codeRow);
    LabourLine edited = before;
    edited.values.code = QStringLiteral("0013");
    ASSERT_TRUE(save(edited, before).ok());
    EXPECT_EQ(count("MODA"), modaRows) << "the booking of 500 sheets was found and changed, none added";
    EXPECT_EQ(modaOf(codeRow), QStringList{"02|2007-08-27 00:00:00|14:05|14:05|00:00|NULL|0013|500"});
}

TEST_F(LabourLineStoreTest, BadValuesAreRefusedAndWriteNothing)
{
    const qint64 id = bookTime("08:00", "09:30");
    const QString was = counts();
    const LabourLine before = line(id);
    // For each case: the field changed, the value given, and text the refusal message must
    // contain.
    const struct { const char *field, *value, *says; } cases[] = {
        {"start", "24:00", "start time"}, {"end", "99:99", "end time"}, {"elapsed", "1:30", "elapsed"},
        {"empl", "", "Empl ID"},          {"code", " ", "Op Codes"},   {"date", "", "not a day"},
    };
    for (const auto &c : cases) {
        LabourLine l = before;
        const QString v = QString::fromLatin1(c.value);
        const QString f = QString::fromLatin1(c.field);
        if (f == "start") l.values.start = v;
        if (f == "end") l.values.end = v;
        if (f == "elapsed") l.values.elapsed = v;
        if (f == "empl") l.values.emplId = v;
        if (f == "code") l.values.code = v;
        // The date case ignores its value and sets a null QDate.
        if (f == "date") l.values.date = QDate();
        const Outcome o = save(l, before);
        EXPECT_TRUE(o.isRefused()) << c.field;
        EXPECT_TRUE(o.message().contains(QString::fromLatin1(c.says))) << o.message().toStdString();
    }
    // No refused save left any row or minute behind.
    EXPECT_EQ(counts(), was);
}

TEST_F(LabourLineStoreTest, CompatibleModeRewritesTheDosRecordsOrRollsBack)
{
    const qint64 id = bookTime("08:00", "09:30");
    // From here on, saves also write the job's DOS detail file, read back with dosFile.
    compatibleMode();
    // The booking's DOS records, as the time card would have written them.
    exec("DELETE FROM JOB WHERE ID <> ? AND JOB = '00001009'", {id});
    LabourLine before = line(id);
    LabourLine added;
    added.job = before.job;
    added.values = before.values;
    // An empty LabourLine as the before copy makes this save add a new line.
    ASSERT_TRUE(save(added, LabourLine{}).ok());
    // Records are 35 bytes each; mid(35) skips the first record.
    EXPECT_EQ(dosFile("00001009.dat").mid(35), QByteArray("020208/24/0708:0009:3001:3002002   "));

    LabourLine edited = line(added.id);
    LabourLine old = edited;
    edited.values.code = QStringLiteral("02003");
    ASSERT_TRUE(save(edited, old).ok());
    EXPECT_EQ(dosFile("00001009.dat").mid(35), QByteArray("020208/24/0708:0009:3001:3002003   "));

    // A detail file that cannot be written: nothing changes in the database.
    QFile::remove(dosDir() + "00001009.dat");
    // A folder in the file's place makes the detail file's write fail.
    QDir().mkpath(dosDir() + "00001009.dat");
    const QString was = counts();
    old = line(added.id);
    edited = old;
    edited.values.code = QStringLiteral("02001");
    const Outcome failed = save(edited, old);
    EXPECT_FALSE(failed.ok());
    // isFailed stands apart from isRefused, which the bad-value test expects for invalid fields.
    EXPECT_TRUE(failed.isFailed()) << "a file that cannot be written is a failure, not a refusal of the line";
    // The code stays at 02003, so the database change was rolled back with the failed write.
    EXPECT_EQ(line(added.id).values.code, "02003");
    EXPECT_EQ(counts(), was);
}

} // namespace dk::test
