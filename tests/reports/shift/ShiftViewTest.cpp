// The shift view on the sample shop: the day's entries and figures, the day
// tools and keys, and the shift report read back from the PDF.
#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"
#include "WidgetDriver.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "viewkit/EmployeePicker.h"
#include "reports/shift/ShiftDayView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace dk;
using namespace dk::shift;

namespace {

// The sample shop plus a night shift of employee 03 on m_day and a morning run of 05 on the same
// day.
class ShiftView : public test::ReportShopTest {
protected:
    void SetUp() override
    {
        ReportShopTest::SetUp();
        // A day of employee 03 that crosses midnight, and one of 05 the same day.
        db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES "
                                 "(?, '03', '22:00', '02:00', '04:00', '00001004', '02001'), "
                                 "(?, '05', '07:00', '08:30', '01:30', '00001004', '01001')"),
                  {m_day, m_day});
    }

    // Shown at a fixed size, so the grid and labels are laid out before the tests read them.
    std::unique_ptr<ShiftDayView> openView()
    {
        auto v = std::make_unique<ShiftDayView>();
        v->resize(900, 600);
        v->show();
        return v;
    }

    // Setting the picker's index does not emit activated, so the signal is sent by hand to pick
    // entry 2 before the date is set. The employee is typed in, and Apply loads the day.
    void showDay(ShiftDayView &v, const QString &empl, const QDate &day)
    {
        v.dayPicker()->setCurrentIndex(2);
        emit v.dayPicker()->activated(2);
        v.dateBox()->setDate(day);
        test::WidgetDriver::typeInto(v.employee(), empl);
        QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    }

    // Reads a figure label by its object name.
    QString label(ShiftDayView &v, const char *name) { return v.figureLabel(QString::fromLatin1(name))->text(); }

    const QDate m_day{2026, 3, 9};
};

TEST_F(ShiftView, ShowsTheDaysEntriesAndFigures)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    // The view opens on today's date from the clock the fixture installs.
    EXPECT_EQ(v->shownDay(), dk::clock().today());
    // Today employee 01 ran the press from 06:00 to 07:30, took a break and
    // ran job 1010 from 08:00 to 12:00.
    ASSERT_EQ(v->gridModel()->rowCount(), 2);
    EXPECT_EQ(label(*v, "lblHrsLogged"), QStringLiteral("05:45"));
    EXPECT_EQ(label(*v, "lblHrsAttended"), QStringLiteral("06:00-12:00"));
    EXPECT_EQ(label(*v, "lblHrsUnaccounted"), QStringLiteral("00:30"));

    // Night work: 22:00 to 02:00 is four hours attended.
    showDay(*v, QStringLiteral("03"), m_day);
    EXPECT_EQ(v->employee()->emplId(), QStringLiteral("03"));
    ASSERT_EQ(v->gridModel()->rowCount(), 1);
    // 22:00 to 02:00 is shown as it was booked, and counts as 240 minutes.
    EXPECT_EQ(label(*v, "lblHrsAttended"), QStringLiteral("22:00-02:00"));
    EXPECT_EQ(v->figures().attendedMinutes, 240);
    EXPECT_EQ(label(*v, "lblHrsUnaccounted"), QStringLiteral("00:00"));
}

TEST_F(ShiftView, TotalQuantityIsAPlainZeroOnADayWithoutEntries)
{
    auto v = openView();
    // A material use of the sample shop: its day shows the quantity with its decimals.
    const auto use = db().first(QStringLiteral("SELECT EMPLID, DATE, SUM(QTY) AS Q FROM MODA WHERE MATLCODE IS NOT NULL "
                                               "GROUP BY EMPLID, DATE ORDER BY DATE LIMIT 1"));
    ASSERT_TRUE(use);
    showDay(*v, use->text(QStringLiteral("EMPLID")), use->date(QStringLiteral("DATE")));
    // The label uses the English grouping with three decimals.
    EXPECT_EQ(label(*v, "lblTotQty"), QLocale(QLocale::English).toString(use->number(QStringLiteral("Q")), 'f', 3));
    EXPECT_TRUE(label(*v, "lblTotQty").endsWith(QStringLiteral(".000")));

    // A day of labour only keeps its decimals too.
    showDay(*v, QStringLiteral("03"), m_day);
    EXPECT_EQ(label(*v, "lblTotQty"), QStringLiteral("0.000"));

    // No entries at all that day: a plain 0, on the screen and on paper.
    showDay(*v, QStringLiteral("03"), m_day.addDays(-300));
    EXPECT_EQ(v->gridModel()->rowCount(), 0);
    EXPECT_EQ(label(*v, "lblTotQty"), QStringLiteral("0"));
    // Answers the scope prompt with the selected employee, without showing it.
    viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeSelected); });
    const QString pdf = path(QStringLiteral("shift-empty.pdf"));
    v->reportControl().printer()->setOutputFileName(pdf);
    // F4 and then F5 print the grid's report to the PDF set above.
    QTest::keyClick(v->grid(), Qt::Key_F4);
    QTest::keyClick(v->grid(), Qt::Key_F5);
    // The printed totals line carries the same plain 0 as the screen.
    EXPECT_EQ(test::lineWith(test::pdfPages(pdf).join(QLatin1Char('\n')), QStringLiteral("Total Qty")),
              QStringLiteral("Total Qty: 0 Total Value: $0.00"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(ShiftView, DayToolsWalkBetweenTheTwoDays)
{
    auto v = openView();
    v->dayPicker()->setCurrentIndex(2);
    emit v->dayPicker()->activated(2);
    // The date is set and entry 2 activated again; the comment marks 03/10/2024 as the latest day.
    v->dateBox()->setDate(QDate(2024, 3, 10));
    emit v->dayPicker()->activated(2); // the latest day: 03/10/2024
    QApplication::setActiveWindow(v.get());
    v->dateBox()->setFocus();
    v->dateBox()->setDate(QDate(2024, 3, 7));
    // Moving focus away from the date box is what makes the view take 03/07/2024.
    v->grid()->setFocus(); // leaving the date box takes its day
    EXPECT_EQ(v->shownDay(), QDate(2024, 3, 7));

    // Ctrl+PageDown steps one day at a time and stays on 03/10/2024 once it is there, so the last
    // day is listed twice.
    for (const QDate &expected : {QDate(2024, 3, 8), QDate(2024, 3, 9), QDate(2024, 3, 10), QDate(2024, 3, 10)}) {
        QTest::keyClick(v->grid(), Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(v->shownDay(), expected);
    }
    // Ctrl+Home goes back to the first day.
    QTest::keyClick(v->grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(v->shownDay(), QDate(2024, 3, 7));
    v->toolBar()->click(QStringLiteral("LAST"));
    EXPECT_EQ(v->shownDay(), QDate(2024, 3, 10));
    // With Shift as well the keys are not the view's.
    QTest::keyClick(v->grid(), Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(v->shownDay(), QDate(2024, 3, 10));
}

TEST_F(ShiftView, ReportPrintsEachEmployeeWithHisOwnFigures)
{
    auto v = openView();
    showDay(*v, QStringLiteral("03"), m_day);
    // Caught by reference, so setting it later changes what the next print asks for.
    int answer = viewkit::ScopeAll;
    viewkit::installPrintScopeAsker([&](const QString &caption, const QString &, const QString &, const QString &selected,
                                        const QString &) {
        EXPECT_EQ(caption, QStringLiteral("Print Report Employee Scope"));
        EXPECT_EQ(selected, QStringLiteral("03"));
        return answer;
    });
    const QString pdf = path(QStringLiteral("shift.pdf"));
    v->reportControl().printer()->setOutputFileName(pdf);
    QTest::keyClick(v->grid(), Qt::Key_F4);
    QTest::keyClick(v->grid(), Qt::Key_F5);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    const QString all = test::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("Tamberlund Shift Report")));
    // The report date is printed as MM/dd/yyyy.
    EXPECT_TRUE(all.contains(QStringLiteral("03/09/2026")));
    EXPECT_TRUE(all.contains(QStringLiteral("Employee 03")));
    EXPECT_TRUE(all.contains(QStringLiteral("Employee 05")));
    EXPECT_TRUE(all.contains(QStringLiteral("Hrs Attended: 22:00-02:00")));
    EXPECT_TRUE(all.contains(QStringLiteral("Hrs Attended: 07:00-08:30"))); // 05's own figures, not 03's

    answer = viewkit::ScopeSelected;
    // Removed so that the text read next comes only from the second print.
    QFile::remove(pdf);
    QTest::keyClick(v->grid(), Qt::Key_F5);
    const QString one = test::pdfPages(pdf).join(QLatin1Char('\n'));
    EXPECT_TRUE(one.contains(QStringLiteral("Employee 03")));
    EXPECT_FALSE(one.contains(QStringLiteral("Employee 05")));
}

TEST_F(ShiftView, DoubleClickOnTheRatiosExplainsThem)
{
    auto v = openView();
    QTest::mouseDClick(v->figureLabel(QStringLiteral("lblEmpEff")), Qt::LeftButton);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.messages()[0].startsWith(QStringLiteral("T(otal) = Elapsed Time (excluding lunch) / Shift Hours")));
}

} // namespace
