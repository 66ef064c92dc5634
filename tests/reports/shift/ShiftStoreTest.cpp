// The shift figures: a worked day, the summary of an employee's days, and
// work across midnight.
#include "ShopState.h"
#include "TestServices.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shop/shift/ShiftClock.h"
#include "shop/shift/ShiftStore.h"

#include <QDir>
#include <QTime>

using namespace dk;
using namespace dk::shift;

namespace {

// Each test gets a new shop in a data folder of its own, with Press at 30 and Bindery at 20 an
// hour, a Breaks department, one stock item and employees 01 and 02, each on 8 hours a day.
class ShiftStoreTest : public test::ServicesTest {
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        QDir().mkpath(path(QStringLiteral("data")));
        // The false argument is passed as it stands; the path that comes back is opened and held
        // in m_db for the test.
        m_path = test::useNewShop(path(QStringLiteral("data/")), false);
        m_db = db::Database::open(m_path);
        m_db->exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES "
                                  "('10', 'Press', 30, 0, 8), ('20', 'Bindery', 20, 0, 8), ('88', 'Breaks', 0, 0, 0)"));
        // An op code is the department followed by the operation, so 10001 is Press-Run, 20001 is
        // Bindery-Fold and 88887 is the Breaks lunch.
        m_db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT) VALUES "
                                  "('10', '001', 'Run', 100), ('20', '001', 'Fold', 100), ('88', '887', 'Lunch', 0)"));
        // Stock 0100 holds 2 thousand a carton and has the three rates 10, 9 and 8 with the bounds
        // 1, 2 and 5, which the material value in the worked-day test picks from.
        m_db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\", THOUSPERCTN, COST1RATE, COST2RATE, COST3RATE, "
                                  "COST1IND, COST2IND, COST3IND) VALUES (1, '0100', 'Offset 70#', '2', '10', '9', '8', 1, 2, 5)"));
        m_db->exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, HRSPERDAY) VALUES ('01', 'Ada Brandt', 8), ('02', 'Ben Cole', 8)"));
    }
    void TearDown() override
    {
        m_db.reset();
        test::forgetShop();
        ServicesTest::TearDown();
    }

    // Books one MODA row under job 00000001. Start and stop go in both as HH:mm text and as times
    // on 12/30/1899, and an empty code or material is stored as NULL.
    void book(const QString &empl, const QDate &day, const QString &in, const QString &out, const QString &elapsed,
              const QString &code, const QString &matl = {}, QVariant qty = {})
    {
        m_db->exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, "
                                  "OPCODE, MATLCODE, QTY) VALUES (?,?,?,?,?,?,?,'00000001',?,?,?)"),
                   {day, empl, in, out, QDateTime(QDate(1899, 12, 30), QTime::fromString(in, QStringLiteral("HH:mm"))),
                    QDateTime(QDate(1899, 12, 30), QTime::fromString(out, QStringLiteral("HH:mm"))), elapsed,
                    code.isEmpty() ? QVariant() : QVariant(code), matl.isEmpty() ? QVariant() : QVariant(matl), qty});
    }

    QString m_path;
    std::unique_ptr<db::Database> m_db;
    // A Monday, with the following day used for a second day of work.
    const QDate m_day{2026, 11, 16};
};

TEST(ShiftClock, StopsBeforeTheirStartRunIntoTheNextDay)
{
    // A stop earlier than its start gets a day added, so 22:00 to 02:00 stops at 1560 minutes; a
    // stop of 00:00 is 1440; equal start and stop stay as they are.
    EXPECT_EQ(stopMinutes(22 * 60, 2 * 60), 26 * 60);
    EXPECT_EQ(stopMinutes(15 * 60, 0), 24 * 60);
    EXPECT_EQ(stopMinutes(7 * 60, 15 * 60 + 30), 15 * 60 + 30);
    EXPECT_EQ(stopMinutes(13 * 60, 13 * 60), 13 * 60);
    // 1560 minutes wrap past midnight back to 02:00.
    EXPECT_EQ(clockText(26 * 60), QStringLiteral("02:00"));
    // The second argument is the width of the hours: 465 minutes is 7:45, padded to three digits
    // as 007:45.
    EXPECT_EQ(hoursText(465, 3), QStringLiteral("007:45"));
    EXPECT_EQ(hoursText(6 * 10, 4), QStringLiteral("0001:00"));
}

TEST_F(ShiftStoreTest, AWorkedDayGivesItsEightFigures)
{
    // The press run is 5 hours at 30, which is the 150 checked below.
    book(QStringLiteral("01"), m_day, QStringLiteral("07:00"), QStringLiteral("12:00"), QStringLiteral("05:00"), QStringLiteral("10001"));
    book(QStringLiteral("01"), m_day, QStringLiteral("12:00"), QStringLiteral("12:30"), QStringLiteral("00:30"), QStringLiteral("88887"));
    book(QStringLiteral("01"), m_day, QStringLiteral("12:45"), QStringLiteral("15:30"), QStringLiteral("02:45"), QStringLiteral("20001"));
    // A material use with no op code and start equal to stop: 5000 sheets of stock 0100.
    book(QStringLiteral("01"), m_day, QStringLiteral("13:00"), QStringLiteral("13:00"), QStringLiteral("00:00"), {},
         QStringLiteral("0100"), 5000);
    // Another employee's and another day's bookings stay out.
    book(QStringLiteral("02"), m_day, QStringLiteral("07:00"), QStringLiteral("09:00"), QStringLiteral("02:00"), QStringLiteral("10001"));
    // The same employee's booking on the next day.
    book(QStringLiteral("01"), m_day.addDays(1), QStringLiteral("07:00"), QStringLiteral("09:00"), QStringLiteral("02:00"),
         QStringLiteral("10001"));

    // Only employee 01's four rows on m_day come back, in start order.
    const QList<ShiftEntry> entries = shiftEntries(*m_db, QStringLiteral("01"), m_day);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0].timeIn, QStringLiteral("07:00"));
    EXPECT_EQ(entries[0].desc, QStringLiteral("Press-Run"));
    EXPECT_DOUBLE_EQ(entries[0].value, 150);
    EXPECT_TRUE(entries[3].material);
    // 5000 sheets at 2 thousand a carton is 2.5 cartons, and 45 is 5 thousand at the second rate
    // of 9.
    EXPECT_DOUBLE_EQ(entries[3].value, 45); // 2.5 cartons: the second rate

    // 88887 is passed as the lunch code. Value is 150 + 55 (2:45 of bindery at 20) + 45 = 250.
    // Chargeable is 5:00 + 2:45 = 7:45, without the lunch. Logged is 8:15 with it. The 15 minutes
    // from 12:30 to 12:45 are unaccounted.
    const ShiftFigures f = shiftFigures(*m_db, QStringLiteral("01"), m_day, entries, QStringLiteral("88887"));
    EXPECT_EQ(f.qtyText(), QStringLiteral("5,000.000"));
    EXPECT_EQ(f.valueText(), QStringLiteral("$250.00"));
    EXPECT_EQ(f.chargeableText(), QStringLiteral("07:45"));
    EXPECT_EQ(f.loggedText(), QStringLiteral("08:15"));
    EXPECT_EQ(f.attendedText(), QStringLiteral("07:00-15:30"));
    EXPECT_EQ(f.unaccountedText(), QStringLiteral("00:15"));
    EXPECT_EQ(f.notLoggedText(), QStringLiteral("08:00-08:15=None"));
    // 97% fits 465 of the 480 shift minutes, and 3% the 15 unaccounted minutes of 480.
    EXPECT_EQ(f.efficiencyText(), QStringLiteral("100%, 97%, 3%, 0%"));
}

TEST_F(ShiftStoreTest, EmptyDaysAndIdenticalBookings)
{
    // Employee 09 is not on file and has no bookings, yet the not-logged figure still counts an
    // 08:00 shift.
    const ShiftFigures none = shiftFigures(*m_db, QStringLiteral("09"), m_day, {}, QStringLiteral("88887"));
    EXPECT_EQ(none.qtyText(), QStringLiteral("0")); // no transaction: a plain 0
    EXPECT_EQ(none.valueText(), QStringLiteral("$0.00"));
    EXPECT_EQ(none.attendedText(), QStringLiteral("00:00-00:00"));
    EXPECT_EQ(none.notLoggedText(), QStringLiteral("08:00-00:00=08:00"));
    EXPECT_EQ(none.efficiencyText(), QStringLiteral("0%, 0%, 0%, 0%"));

    // Two identical bookings are two bookings: both are listed and valued.
    for (int i = 0; i < 2; ++i)
        book(QStringLiteral("01"), m_day, QStringLiteral("08:00"), QStringLiteral("10:00"), QStringLiteral("02:00"),
             QStringLiteral("10001"));
    const QList<ShiftEntry> entries = shiftEntries(*m_db, QStringLiteral("01"), m_day);
    ASSERT_EQ(entries.size(), 2);
    const ShiftFigures f = shiftFigures(*m_db, QStringLiteral("01"), m_day, entries, QStringLiteral("88887"));
    // Each two-hour press run is 60 at 30 an hour, and both are counted.
    EXPECT_EQ(f.valueText(), QStringLiteral("$120.00"));
    EXPECT_EQ(f.qtyText(), QStringLiteral("0.000")); // a day with entries keeps its decimals
    // The two rows cover the same two hours, but logged time sums them to four.
    EXPECT_EQ(f.loggedText(), QStringLiteral("04:00"));
    EXPECT_EQ(f.unaccountedText(), QStringLiteral("00:00")); // an overlap is no gap
}

TEST_F(ShiftStoreTest, SummaryCountsOperationsOnlyAndWorkAcrossMidnight)
{
    book(QStringLiteral("01"), m_day, QStringLiteral("07:00"), QStringLiteral("12:00"), QStringLiteral("05:00"), QStringLiteral("10001"));
    book(QStringLiteral("01"), m_day, QStringLiteral("12:00"), QStringLiteral("12:30"), QStringLiteral("00:30"), QStringLiteral("88887"));
    book(QStringLiteral("01"), m_day, QStringLiteral("13:00"), QStringLiteral("14:00"), QStringLiteral("01:00"), QStringLiteral("55555"));
    // A night shift: 22:00 to 02:00 is four hours attended, not minus twenty.
    book(QStringLiteral("02"), m_day, QStringLiteral("22:00"), QStringLiteral("02:00"), QStringLiteral("04:00"), QStringLiteral("20001"));
    // A stop of 00:00 is midnight at the end of the day.
    book(QStringLiteral("01"), m_day.addDays(1), QStringLiteral("20:00"), QStringLiteral("00:00"), QStringLiteral("04:00"),
         QStringLiteral("10001"));

    // An empty employee id takes every employee, over m_day and the day after.
    const QList<SummaryRow> rows = summaryShift(*m_db, QString(), {m_day, m_day.addDays(1)});
    // One row per employee and day: 01 on m_day, 02 on m_day and 01 on the next day, in that
    // order.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].emplId, QStringLiteral("01"));
    // 300 press minutes plus the 30-minute lunch; the 55555 booking matches no operation on file.
    EXPECT_EQ(rows[0].loggedMinutes, 330);      // the unknown code 55555 counts nowhere
    EXPECT_EQ(rows[0].chargeableMinutes, 300);
    // The 55555 booking from 13:00 to 14:00 does not stretch the attended span either.
    EXPECT_EQ(rows[0].attendedMinutes(), 330);  // 07:00 to 12:30
    // The 480 minutes of an 8-hour day less the 330 attended.
    EXPECT_EQ(rows[0].unattendedMinutes(), 150);
    EXPECT_EQ(rows[1].emplId, QStringLiteral("02"));
    EXPECT_EQ(rows[1].attendedMinutes(), 240);
    EXPECT_EQ(rows[1].unattendedMinutes(), 240);
    // The next day's 20:00 to 00:00 runs to midnight: 240 minutes.
    EXPECT_EQ(rows[2].attendedMinutes(), 240);

    const SummaryTotals t = totalsOf(summaryShift(*m_db, QStringLiteral("01"), shop::DateRange::all()));
    EXPECT_EQ(t.logged, 330 + 240);
    EXPECT_EQ(t.attended, 330 + 240);
    // Two days of 8 hours for employee 01.
    EXPECT_EQ(t.avail, 16 * 60);

    // An employee who is not on file, or no bookings at all: nothing listed.
    EXPECT_TRUE(summaryShift(*m_db, QStringLiteral("07"), shop::DateRange::all()).isEmpty());
}

TEST_F(ShiftStoreTest, SummaryDaysCarryTheirEmployeeAndTheLunchAndBreakTime)
{
    // Cy works 7.5 hours a day; Dee has no phone, SSN or hours per day.
    m_db->exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, PHONE, SSN, HRSPERDAY) VALUES "
                              "('CX', 'Cy Xu', '555-0101', '123-45-6789', 7.5), ('DZ', 'Dee Zorn', NULL, NULL, NULL)"));
    // 88888 is a Breaks operation, and 20002 is a Bindery operation with a NULL percent.
    m_db->exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT) VALUES ('88', '888', 'Break', 0), ('20', '002', 'Trim', NULL)"));
    // Cy's bookings under his id in either case are one day of his.
    book(QStringLiteral("CX"), m_day, QStringLiteral("08:00"), QStringLiteral("12:00"), QStringLiteral("04:00"), QStringLiteral("10001"));
    book(QStringLiteral("cx"), m_day, QStringLiteral("12:00"), QStringLiteral("12:45"), QStringLiteral("00:45"), QStringLiteral("88887"));
    book(QStringLiteral("Cx"), m_day, QStringLiteral("14:00"), QStringLiteral("14:15"), QStringLiteral("00:15"), QStringLiteral("88888"));
    book(QStringLiteral("cX"), m_day, QStringLiteral("14:15"), QStringLiteral("16:00"), QStringLiteral("01:45"), QStringLiteral("20002"));
    book(QStringLiteral("DZ"), m_day, QStringLiteral("09:00"), QStringLiteral("10:00"), QStringLiteral("01:00"), QStringLiteral("20001"));

    // The last two arguments are the lunch code and the break code.
    const QList<SummaryRow> rows = summaryShift(*m_db, QString(), {m_day, m_day}, QStringLiteral("88887"), QStringLiteral("88888"));
    ASSERT_EQ(rows.size(), 2);
    const SummaryRow &cy = rows[0];
    EXPECT_EQ(cy.date, m_day);
    // The id is stored in mixed case, so it is compared in upper case.
    EXPECT_EQ(cy.emplId.toUpper(), QStringLiteral("CX"));
    EXPECT_EQ(cy.name, QStringLiteral("Cy Xu"));
    EXPECT_EQ(cy.phone, QStringLiteral("555-0101"));
    EXPECT_EQ(cy.ssn, QStringLiteral("123-45-6789"));
    EXPECT_EQ(cy.availHours, 7.5);
    // 4:00 + 0:45 + 0:15 + 1:45, so the lunch and the break count as logged.
    EXPECT_EQ(cy.loggedMinutes, 240 + 45 + 15 + 105);
    EXPECT_EQ(cy.chargeableMinutes, 240); // the lunch, the break and an operation without a percent are not charged
    EXPECT_EQ(cy.lunchMinutes, 45);
    EXPECT_EQ(cy.breakMinutes, 15);
    EXPECT_EQ(cy.attendedMinutes(), 8 * 60); // 08:00 to 16:00
    const SummaryRow &dee = rows[1];
    EXPECT_EQ(dee.name, QStringLiteral("Dee Zorn"));
    EXPECT_TRUE(dee.phone.isEmpty());
    // A NULL hours per day gives no value at all rather than 0.
    EXPECT_FALSE(dee.availHours.has_value());
    EXPECT_EQ(dee.chargeableMinutes, 60);
}

} // namespace
