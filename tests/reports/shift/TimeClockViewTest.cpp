// The time clock on the sample shop: attended and payable days with their
// totals, regular time and overtime on the printed report.
#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "viewkit/DateRangeRow.h"
#include "viewkit/EmployeePicker.h"
#include "shop/shift/ShiftStore.h"
#include "reports/shift/TimeClockView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QTest>

using namespace dk;
using namespace dk::shift;

namespace {

// Fixture on the sample report shop that adds a time clock for employee 06: one working day split
// by a lunch and a break, and a second day that ends at midnight. Each test opens a shown view and
// picks 06 over all dates.
class TimeClockViewTest : public test::ReportShopTest {
protected:
    void SetUp() override
    {
        // The base setup builds the sample shop first, and every insert below needs its tables and
        // employee 06.
        ReportShopTest::SetUp();
        // Employee 06 (8 daily hours): 07:00 to 16:00 with half an hour of
        // lunch and a break, and a day that ends at midnight.
        db().exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour) VALUES ('88', 'Breaks', 0)"));
        // The lunch and break bookings below carry the codes 88887 and 88888, which are department
        // 88 followed by these operation numbers.
        db().exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT) VALUES ('88', '887', 'Lunch', 0), "
                                 "('88', '888', 'Break', 0)"));
        // Eight daily hours split the long day's 510 payable minutes into 480 regular and 30
        // overtime, the 008:00 and 000:30 that the report test looks for.
        db().exec(QStringLiteral("UPDATE EMPLOYEES SET HRSPERDAY = 8 WHERE EMPLID = '06'"));
        // From the first login at 07:00 to the last logout at 16:00, the day shows 009:00
        // attended; taking off the 30-minute lunch leaves 008:30 payable.
        book(m_day, QStringLiteral("07:00"), QStringLiteral("12:00"), QStringLiteral("05:00"), QStringLiteral("01001"));
        book(m_day, QStringLiteral("12:00"), QStringLiteral("12:30"), QStringLiteral("00:30"), QStringLiteral("88887"));
        // The break is inserted before the afternoon span it falls inside, so the rows are not in
        // time order, and its 15 minutes are not taken off the payable time.
        book(m_day, QStringLiteral("14:00"), QStringLiteral("14:15"), QStringLiteral("00:15"), QStringLiteral("88888"));
        book(m_day, QStringLiteral("12:30"), QStringLiteral("16:00"), QStringLiteral("03:30"), QStringLiteral("01001"));
        // A logout of 00:00 closes the day at midnight, and the grid is expected to show this day
        // as 004:00.
        book(m_day.addDays(1), QStringLiteral("20:00"), QStringLiteral("00:00"), QStringLiteral("04:00"), QStringLiteral("01001"));
    }

    // Inserts one time clock row for employee 06 on job 00001004; the elapsed text is stored as
    // given, not computed from the two times.
    void book(const QDate &day, const QString &in, const QString &out, const QString &elapsed, const QString &code)
    {
        db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) "
                                 "VALUES (?, '06', ?, ?, ?, '00001004', ?)"),
                  {day, in, out, elapsed, code});
    }

    // The view is shown at a fixed size so its grid is laid out, and the caller owns it.
    std::unique_ptr<TimeClockView> openView()
    {
        auto v = std::make_unique<TimeClockView>();
        v->resize(900, 600);
        v->show();
        return v;
    }

    // Sets the date preset first and then the employee. QComboBox emits activated only on user
    // action, so it is emitted by hand here, as is picked after the employee text is set. The
    // preset's enum value serves as the combo index.
    void pick(TimeClockView &v, const QString &empl, shop::DatePreset preset)
    {
        v.range()->presets()->setCurrentIndex(int(preset));
        emit v.range()->presets()->activated(int(preset));
        v.employee()->setCurrentText(empl);
        emit v.employee()->picked();
    }

    // The long day; the midnight day follows it, and the refresh test books a third day after
    // that.
    const QDate m_day{2026, 2, 2};
};

// Worked numbers: 07:00 to 16:00 is minute 420 to minute 960, which is 540 minutes; less 30 of
// lunch that leaves 510 payable. Eight available hours cap regular time at 480 and leave 30
// minutes of overtime.
TEST(TimeClockPay, RegularTimeAndOvertime)
{
    SummaryRow r;
    r.timeIn = 7 * 60;
    r.timeOut = 16 * 60;
    r.lunchMinutes = 30;
    r.availHours = 8;
    EXPECT_EQ(r.payableMinutes(), 510);
    EXPECT_EQ(r.regularMinutes(), 480);
    EXPECT_EQ(r.overtimeMinutes(), 30);
    // Nine hours allow 540 minutes, more than the 510 payable, so all of it is regular time.
    r.availHours = 9;
    EXPECT_EQ(r.regularMinutes(), 510);
    EXPECT_EQ(r.overtimeMinutes(), 0);
    // Zero available hours make every payable minute overtime.
    r.availHours = 0;
    EXPECT_EQ(r.overtimeMinutes(), 510);
    // With no available hours set at all, nothing counts as overtime.
    r.availHours.reset();
    EXPECT_EQ(r.regularMinutes(), 510);
    EXPECT_EQ(r.overtimeMinutes(), 0);
}

TEST_F(TimeClockViewTest, AttendedAndPayableDaysWithTheirTotals)
{
    auto v = openView();
    // Opening the view alone must raise no message box.
    EXPECT_EQ(m_prompter.messages(), QStringList());
    pick(*v, QStringLiteral("06"), shop::DatePreset::All);
    EXPECT_EQ(v->employeeName()->text().isEmpty(), false);
    // The sample's own two days of 06, then the two days above.
    const int rows = v->gridModel()->rowCount();
    ASSERT_GE(rows, 2);
    int ours = -1;
    // Finds the last row dated on the long day; columns 1 and 2 are then read as attended and
    // payable time.
    for (int r = 0; r < rows; ++r)
        if (v->gridModel()->value(r, QStringLiteral("DATE")).toString().startsWith(QStringLiteral("2026-02-02")))
            ours = r;
    ASSERT_GE(ours, 0);
    EXPECT_EQ(v->gridModel()->data(v->gridModel()->index(ours, 1)).toString(), QStringLiteral("009:00"));
    EXPECT_EQ(v->gridModel()->data(v->gridModel()->index(ours, 2)).toString(), QStringLiteral("008:30"));
    // The midnight day must be the row right after the long day, so the grid is taken to be in
    // date order.
    EXPECT_EQ(v->gridModel()->data(v->gridModel()->index(ours + 1, 1)).toString(), QStringLiteral("004:00")); // to midnight

    // The totals follow the shell's refresh of open views.
    const QString before = v->total(0)->text();
    // A third day adds an hour, so the first total must change once the open view refreshes; the
    // text is compared before and after rather than against a fixed figure.
    book(m_day.addDays(2), QStringLiteral("08:00"), QStringLiteral("09:00"), QStringLiteral("01:00"), QStringLiteral("01001"));
    v->refreshOpenView();
    EXPECT_NE(v->total(0)->text(), before);
}

TEST_F(TimeClockViewTest, ReportShowsRegularTimeAndOvertime)
{
    // The phone is set before the view opens and is expected in the printed header as "Phone
    // 555-0166".
    db().exec(QStringLiteral("UPDATE EMPLOYEES SET PHONE = '555-0166' WHERE EMPLID = '06'"));
    auto v = openView();
    pick(*v, QStringLiteral("06"), shop::DatePreset::All);
    // The print asks whether to print the selected employee; answering Selected limits the report
    // to 06, so "Employee 01" must not appear.
    viewkit::installPrintScopeAsker([](const QString &caption, const QString &, const QString &, const QString &,
                                       const QString &) {
        EXPECT_EQ(caption, QStringLiteral("Select Employee"));
        return int(viewkit::ScopeSelected);
    });
    const QString pdf = path(QStringLiteral("timeclock.pdf"));
    v->reportControl().printer()->setOutputFileName(pdf);
    // F4 and then F5 on the grid print the report into the PDF named above, as a user would.
    QTest::keyClick(v->grid(), Qt::Key_F4);
    QTest::keyClick(v->grid(), Qt::Key_F5);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    const QString text = test::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("Employee Time Clock")));
    EXPECT_TRUE(text.contains(QStringLiteral("All Dates")));
    EXPECT_TRUE(text.contains(QStringLiteral("Employee 06")));
    EXPECT_TRUE(text.contains(QStringLiteral("Phone 555-0166")));
    EXPECT_FALSE(text.contains(QStringLiteral("Employee 01")));
    EXPECT_TRUE(text.contains(QStringLiteral("008:00"))); // regular time of the long day
    EXPECT_TRUE(text.contains(QStringLiteral("000:30"))); // its overtime, and its lunch
}

} // namespace
