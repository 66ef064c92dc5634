/*
 * Tests for booking a labour time entry. Each booking goes through a fresh TimeEntryStore on a
 * newly opened database with the fixture clock. The tests check what a booking writes: its JOB
 * line and linked MODA transaction, the MODASTD copy, and the employee's day total in
 * EMPL_SUMMARY. In compatible mode they also check the three DOS files for the entry's day. Other
 * cases cover entries refused with a message and DOS failures, where nothing of the booking may
 * remain in the database or in the files.
 */
#include "DosMinutes.h"
#include "LabourFixture.h"

#include "shop/labour/TimeEntryStore.h"

#include <QDir>
#include <QFile>
#include "dos/files/DosFile.h"
#include "shop/DosWriteContext.h"

namespace dk::test {

using labour::TimeEntry;
using labour::TimeEntryStore;

class TimeEntryStoreTest : public LabourTest {
protected:
    // Opens the database on every call, so each booking sees what earlier bookings committed.
    Outcome book(const TimeEntry &e)
    {
        auto db = open();
        return TimeEntryStore(*db, shop::dosContext()).save(e, m_clock.now());
    }
    // The default entry is employee 02 on 2007-08-24, job 00001003, operation 02002, from 08:00 to
    // 09:30, which is 90 minutes.
    TimeEntry entry(const char *start = "08:00", const char *end = "09:30")
    {
        return {QStringLiteral("02"), QDate(2007, 8, 24), test::jobNo(QStringLiteral("00001003")), QStringLiteral("02002"),
                QString::fromLatin1(start), QString::fromLatin1(end)};
    }
    // Reads the employee's minutes for one day from EMPL_SUMMARY, so tests can compare totals
    // before and after a booking.
    int minutes(const QString &empl, const QDate &day)
    {
        return scalar("SELECT MINUTES FROM EMPL_SUMMARY WHERE EmplNo = ? AND DATE = ?", {empl, day}).toInt();
    }
};

TEST_F(TimeEntryStoreTest, ABookingWritesItsLineLinkedToItsTransactionAndTheDaysMinutes)
{
    // The fixture may already hold minutes for this day, so only the 90 added minutes are checked.
    const int before = minutes("02", QDate(2007, 8, 24));
    ASSERT_TRUE(book(entry()).ok());
    EXPECT_EQ(minutes("02", QDate(2007, 8, 24)), before + 90);
    // The MODA row is reached through the MODAID of the newest JOB row, which proves the line is
    // linked to its transaction.
    const auto moda = rows("SELECT EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE, TERM, MATLCODE FROM MODA WHERE ID = "
                           "(SELECT MODAID FROM JOB WHERE ID = (SELECT max(ID) FROM JOB))");
    EXPECT_EQ(moda, QStringList{"02|08:00|09:30|01:30|00001003|02002|0|NULL"});
    EXPECT_EQ(rows("SELECT JOB, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY FROM JOB WHERE ID = (SELECT max(ID) FROM JOB)"),
              QStringList{"00001003|02|1899-12-30 08:00:00|1899-12-30 09:30:00|01:30|02002|NULL"});
    // The join on TIMESTAMP and OPCODE finds the copy only if both rows carry the same values.
    EXPECT_EQ(scalar("SELECT count(*) FROM MODASTD m JOIN MODA a ON a.TIMESTAMP = m.TIMESTAMP AND a.OPCODE = m.OPCODE "
                     "WHERE a.ID = (SELECT max(ID) FROM MODA)").toInt(), 1)
        << "the copy in MODASTD carries the same time stamp";

    // A new day of the employee starts its own row; a second entry adds to it.
    TimeEntry e = entry("13:00", "14:00");
    e.date = QDate(2007, 8, 28);
    ASSERT_TRUE(book(e).ok());
    // The same entry is booked twice: 60 + 60 gives the new day's 120 minutes, and two separate
    // JOB rows.
    ASSERT_TRUE(book(e).ok());
    EXPECT_EQ(minutes("02", QDate(2007, 8, 28)), 120);
    EXPECT_EQ(scalar("SELECT count(*) FROM JOB WHERE EMPLID = '02' AND DATE = ? AND CODE = '02002' AND ELAPSED = '01:00'",
                     {QDate(2007, 8, 28)}).toInt(), 2) << "two identical bookings stay two";
    EXPECT_TRUE(dosFile("0202.emp").isEmpty()) << "stand-alone mode writes no DOS file";
    // Besides the emp file, the DOS directory must hold no file at all.
    EXPECT_TRUE(QDir(dosDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(TimeEntryStoreTest, AShiftAcrossMidnightIsNeverSwapped)
{
    // From 22:00 to 02:00 is 2 hours before midnight and 2 after, so 04:00, with start and end
    // kept in the order typed.
    ASSERT_TRUE(book(entry("22:00", "02:00")).ok());
    EXPECT_EQ(rows("SELECT SLOGINTIME, SLOGOUTTIME, ELAPSED FROM MODA WHERE ID = (SELECT max(ID) FROM MODA)"),
              QStringList{"22:00|02:00|04:00"});
}

TEST_F(TimeEntryStoreTest, BadEntriesAreRefusedWithAMessageAndWriteNothing)
{
    // A snapshot of the row counts, so the end of the test can show that no refused entry wrote
    // anything.
    const QString was = counts();
    struct Case { TimeEntry e; const char *says; };
    TimeEntry late = entry("24:00", "09:00");
    TimeEntry silly = entry("08:00", "99:99");
    TimeEntry partly = entry("08:5_", "09:00");
    TimeEntry noDay = entry();
    // 30 February is not a valid QDate, so the entry has no day.
    noDay.date = QDate(2024, 2, 30);
    TimeEntry noOp = entry();
    noOp.opCode = QStringLiteral("  ");
    TimeEntry noEmpl = entry();
    noEmpl.emplId.clear();
    TimeEntry pastHour = entry("25:99", "09:00");
    TimeEntry pastMinute = entry("08:00", "12:60");
    TimeEntry longOp = entry();
    longOp.opCode = QStringLiteral("020021"); // no operation: a department's 2 digits and an operation's 3
    TimeEntry longEmpl = entry();
    longEmpl.emplId = QStringLiteral("12345");
    const Case cases[] = {{late, "start time \"24:00\""}, {silly, "end time \"99:99\""}, {partly, "08:5_"},
                          {noDay, "not a day"},          {noOp, "operation"},          {noEmpl, "employee"},
                          {pastHour, "\"25:99\" is not a time of day: hours run 00 to 23."},
                          {pastMinute, "\"12:60\" is not a time of day: minutes run 00 to 59."},
                          {longOp, "Dept/Opn is too long: it can have at most 5 characters."},
                          {longEmpl, "Empl ID is too long: it can have at most 4 characters."}};
    // Each case must be refused, not failed, and its message must contain the expected fragment.
    // The full message is printed when it does not match.
    for (const auto &c : cases) {
        const Outcome o = book(c.e);
        EXPECT_TRUE(o.isRefused()) << c.says;
        EXPECT_TRUE(o.message().contains(QString::fromLatin1(c.says))) << o.message().toStdString();
    }
    EXPECT_EQ(counts(), was);
}

TEST_F(TimeEntryStoreTest, ApostrophesAndUnknownCodesAreBookedAsTyped)
{
    TimeEntry e = entry();
    e.job = test::jobNo(QStringLiteral("99990001")); // a job number not on file
    // The apostrophe must be stored as typed, and the unknown job and employee are accepted.
    e.opCode = QStringLiteral("9'9");
    e.emplId = QStringLiteral("Z9");
    ASSERT_TRUE(book(e).ok());
    EXPECT_EQ(rows("SELECT JOB, CODE, EMPLID FROM JOB WHERE ID = (SELECT max(ID) FROM JOB)"), QStringList{"99990001|9'9|Z9"});
}

TEST_F(TimeEntryStoreTest, CompatibleModeWritesTheDosFilesOfTheEntrysDay)
{
    compatibleMode();
    ASSERT_TRUE(book(entry()).ok());
    // The record is the day as yymmdd (070824), then the minutes, 90, left-justified to 8
    // characters.
    EXPECT_EQ(dosFile("0202.emp"), QByteArray("070824" "90      "));
    EXPECT_EQ(dosFile("moda0824.07"), QByteArray("0202 08:00 09:30 01:30 00001003 02002         \r\n"));
    const QByteArray detail = dosFile("00001003.dat");
    // The detail file holds 70 bytes: a 35-byte part whose trimmed text is "2", then 35 bytes of
    // the booking line.
    ASSERT_EQ(detail.size(), 70);
    EXPECT_EQ(detail.left(35).trimmed(), QByteArray("2"));
    EXPECT_EQ(detail.mid(35), QByteArray("020208/24/0708:0009:3001:3002002   "));
}

// The employee of a booking is written in every store as Employees keeps
// the id: 2, " 2" and "02" are employee 02, in JOB, MODA and EMPL_SUMMARY,
// the day file, the job's detail file and 0202.emp. In compatible mode a
// text that is no employee's id names no minutes file and is refused in
// words, nothing written; stand-alone it is booked as typed (an unknown
// code is not read as another employee's).
TEST_F(TimeEntryStoreTest, TheEmployeeIsBookedInTheOneFormOfItsKeyInEveryStore)
{
    compatibleMode();
    int booked = 0;
    // Each typed form must end up as employee 02, so every booking of this loop adds to the same
    // records.
    for (const char *typed : {"2", " 2", "2 ", "02"}) {
        SCOPED_TRACE(typed);
        TimeEntry e = entry("08:00", "08:30");
        e.emplId = QString::fromLatin1(typed);
        ASSERT_TRUE(book(e).ok());
        ++booked;
        EXPECT_EQ(rows("SELECT JOB.EMPLID, MODA.EMPLID FROM JOB JOIN MODA ON MODA.ID = JOB.MODAID WHERE JOB.ID = (SELECT max(ID) FROM JOB)"),
                  QStringList{"02|02"});
        // All four bookings are 30 minutes on the same day, so the total after the nth one is 30 ×
        // n, ending at 120.
        EXPECT_EQ(dosFile("0202.emp"), QByteArray("070824") + QByteArray::number(30 * booked).leftJustified(8, ' '));
        EXPECT_TRUE(dosFile("moda0824.07").endsWith("0202 08:00 08:30 00:30 00001003 02002         \r\n"));
        EXPECT_TRUE(dosFile("00001003.dat").endsWith("020208/24/0708:0008:3000:3002002   "));
    }
    // No file is named after any of the other typed forms of the id.
    EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), QStringList({"00001003.dat", "0202.emp", "moda0824.07"}));
    const QString was = counts();
    // Some of these forms could parse as a number, yet none is digits only, so each is refused
    // before anything is written.
    for (const char *typed : {"+2", "2.", "-2", "2a"}) {
        SCOPED_TRACE(typed);
        TimeEntry e = entry("08:00", "08:30");
        e.emplId = QString::fromLatin1(typed);
        const Outcome o = book(e);
        EXPECT_TRUE(o.isRefused());
        EXPECT_EQ(o.message(), QStringLiteral("The employee id \"%1\" takes digits only, up to 2 (5 is saved as 05), so the DOS file of "
                                              "the employee's minutes cannot keep it.")
                                   .arg(QString::fromLatin1(typed)));
        EXPECT_EQ(counts(), was);
        EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), QStringList({"00001003.dat", "0202.emp", "moda0824.07"}));
    }
}

// The DOS version books minutes by finding the day's record from the end of
// the file without a lock, then writing the day's new total where it found
// it. A booking of an earlier day here in between moves no record, so the
// DOS version's total lands on its own day and every day's minutes stay.
TEST_F(TimeEntryStoreTest, TheDosVersionsWriteInPlaceAfterABookingOfAnEarlierDayKeepsEveryDay)
{
    compatibleMode();
    const QDate d14(2007, 8, 14), d15(2007, 8, 15), d16(2007, 8, 16);
    const QString file = dosDir() + "0202.emp";
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(minutesRecordOf(d14, 30) + minutesRecordOf(d16, 60));
    }
    // The search made the DOS way reports where the 16th's record is, before the booking of the
    // 15th.
    const qint64 found = dosVersionFinds(dosFile("0202.emp"), d16);
    ASSERT_EQ(found, 2);
    TimeEntry e = entry("13:00", "13:45");
    e.date = d15;
    // The 15th is appended after the 16th's record, as the final file shows, so the position
    // already found still points at the 16th.
    ASSERT_TRUE(book(e).ok());
    // The DOS write adds 5 minutes at the found position: 60 + 5 gives 65 on the 16th, and 30 and
    // 45 stay.
    dosVersionBooks(file, d16, 5, found);
    const auto day = [](const QDate &d) { return QStringLiteral("02|") + d.toString(Qt::ISODate); };
    EXPECT_EQ(minutesFileDays(dosDir()), (QMap<QString, double>{{day(d14), 30}, {day(d15), 45}, {day(d16), 65}}));
    EXPECT_EQ(dosFile("0202.emp"), minutesRecordOf(d14, 30) + minutesRecordOf(d16, 65) + minutesRecordOf(d15, 45));
}

TEST_F(TimeEntryStoreTest, ADosFailureUndoesTheWholeBookingAndSaysWhy)
{
    compatibleMode();
    // A directory under the file's name makes opening the file fail.
    QDir().mkpath(dosDir() + "00001003.dat"); // the job's detail file cannot be opened
    const QString was = counts();
    const Outcome o = book(entry());
    ASSERT_FALSE(o.ok());
    EXPECT_TRUE(o.isFailed()) << "a file that cannot be written is a failure, not a refusal of the entry";
    EXPECT_TRUE(o.message().startsWith("Error ")) << o.message().toStdString();
    EXPECT_EQ(counts(), was) << "nothing of the booking stays in the database";
    // Files written before the failure are removed, not just emptied.
    EXPECT_EQ(QDir(dosDir()).entryList(QDir::Files), QStringList())
        << "the minutes and the day's line written before the failure are taken back";
}

TEST_F(TimeEntryStoreTest, ADosFailureTakesBackOnlyThisBookingsWrites)
{
    compatibleMode();
    ASSERT_TRUE(book(entry()).ok());
    const QByteArray emp = dosFile("0202.emp"), day = dosFile("moda0824.07"), detail = dosFile("00001003.dat");
    // Another program holds the job's detail file.
    dos::DosFile held(dosDir() + "00001003.dat");
    // The whole detail file stays locked while the second booking runs, so its write to that file
    // must fail.
    const auto lock = held.lockWhole();
    // A short lock wait lets the booking fail quickly. The default is restored before the checks
    // run.
    dos::setLockWaitMs(50);
    const QString was = counts();
    const Outcome o = book(entry("10:00", "11:00"));
    dos::setLockWaitMs(3000);
    EXPECT_TRUE(o.isFailed()) << o.message().toStdString();
    EXPECT_EQ(counts(), was);
    // Without the undo, the emp file would carry 150 minutes: the first booking's 90 plus this
    // one's 60.
    EXPECT_EQ(dosFile("0202.emp"), emp) << "the day's minutes are back at the first booking's";
    EXPECT_EQ(dosFile("moda0824.07"), day);
    EXPECT_EQ(dosFile("00001003.dat"), detail);
}

} // namespace dk::test
