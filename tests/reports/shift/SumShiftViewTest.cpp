// The summary shift view on the sample shop, driven by keys and clicks, and
// its report read back from the printed PDF.
#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "viewkit/DateRangeRow.h"
#include "viewkit/EmployeePicker.h"
#include "shop/shift/ShiftClock.h"
#include "shop/shift/ShiftStore.h"
#include "reports/shift/SummaryShiftView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace dk;
using namespace dk::shift;

namespace {

// Opens the summary shift view on the sample shop and reads its totals and printed report.
class SumShiftView : public test::ReportShopTest {
protected:
    std::unique_ptr<SummaryShiftView> openView()
    {
        auto v = std::make_unique<SummaryShiftView>();
        v->resize(900, 600);
        v->show();
        return v;
    }

    // setCurrentIndex does not emit activated, so the signal is sent by hand, as a user's choice
    // would send it.
    static void choosePreset(SummaryShiftView &v, int entry)
    {
        v.range()->presets()->setCurrentIndex(entry);
        emit v.range()->presets()->activated(entry);
    }

    // The first five total labels, in order; index 2 is the logged total and 3 the attended total.
    static QStringList totals(SummaryShiftView &v)
    {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << v.total(i)->text();
        return out;
    }

    // Prints from the grid into sumshift.pdf and fails the test if any prompt came up.
    QString print(SummaryShiftView &v)
    {
        const QStringList pages = printFromGrid(v, pdf());
        EXPECT_EQ(m_prompter.messages(), QStringList());
        return pages.join(QLatin1Char('\n'));
    }
    QString pdf() const { return path(QStringLiteral("sumshift.pdf")); }
};

TEST_F(SumShiftView, OpensOnTheFirstEmployeeTodayWithTotals)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->employee()->emplId(), QStringLiteral("01"));
    EXPECT_FALSE(v->employeeName()->text().isEmpty());
    // Today: employee 01 ran the press from 06:00 to 07:30, had a break (no
    // operation: not logged here) and ran job 1010 from 08:00 to 12:00.
    ASSERT_EQ(v->gridModel()->rowCount(), 1);
    // Column 3 is the logged time: 1:30 + 4:00, without the break, which has no operation.
    EXPECT_EQ(v->gridModel()->data(v->gridModel()->index(0, 3)).toString(), QStringLiteral("005:30"));
    EXPECT_EQ(totals(*v)[2], QStringLiteral("005:30"));
    // Attended runs from 06:00 to 12:00.
    EXPECT_EQ(totals(*v)[3], QStringLiteral("006:00"));
}

TEST_F(SumShiftView, AllDatesAndTypeAheadAndTheRefreshOfOpenViews)
{
    auto v = openView();
    choosePreset(*v, int(shop::DatePreset::All));
    // Every day employee 01 worked, whatever its date, and the totals of the
    // rows shown.
    const QList<SummaryRow> days = summaryShift(db(), QStringLiteral("01"), shop::DateRange::all());
    EXPECT_GE(days.size(), 4);
    EXPECT_EQ(v->gridModel()->rowCount(), days.size());
    const QStringList all01 = totals(*v);
    EXPECT_EQ(all01[2], hoursText(totalsOf(days).logged, 3));
    EXPECT_EQ(all01[3], hoursText(totalsOf(days).attended, 3));

    test::WidgetDriver::typeInto(v->employee(), QStringLiteral("02"));
    EXPECT_EQ(v->employee()->emplId(), QStringLiteral("02"));
    // Typing another id reloads the grid and totals without a click.
    EXPECT_NE(totals(*v), all01);

    // A booking made elsewhere shows after the shell's refresh of open views.
    const QString before = totals(*v)[2];
    // The new row is dated by the system clock, so it falls in the All Dates range whatever the
    // fixture clock says.
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) "
                             "VALUES (?, '02', '15:00', '16:00', '01:00', '00001003', '02001')"),
              {QDate::currentDate()});
    v->refreshOpenView();
    EXPECT_NE(totals(*v)[2], before);
}

TEST_F(SumShiftView, ReportsForTheEmployeeOrForAll)
{
    auto v = openView();
    choosePreset(*v, int(shop::DatePreset::All));
    // Caught by reference, so each print below asks with the value set just before it.
    int answer = viewkit::ScopeSelected;
    viewkit::installPrintScopeAsker([&](const QString &caption, const QString &, const QString &, const QString &selected,
                                        const QString &) {
        EXPECT_EQ(caption, QStringLiteral("Select Employee"));
        EXPECT_EQ(selected, QStringLiteral("01"));
        return answer;
    });
    const QString one = print(*v);
    EXPECT_TRUE(one.contains(QStringLiteral("Summary Shift Report")));
    EXPECT_TRUE(one.contains(QStringLiteral("Date Range: All Dates")));
    EXPECT_TRUE(one.contains(QStringLiteral("Employee 01")));
    EXPECT_FALSE(one.contains(QStringLiteral("Employee 02")));
    // The report carries the same logged total as the store's rows for employee 01.
    EXPECT_TRUE(one.contains(hoursText(totalsOf(summaryShift(db(), QStringLiteral("01"), shop::DateRange::all())).logged, 3)));

    answer = viewkit::ScopeAll;
    const QString all = print(*v);
    EXPECT_TRUE(all.contains(QStringLiteral("Employee 02")));

    answer = viewkit::ScopeCancelled;
    // Removed first, so a file left from the print before cannot pass the check.
    QFile::remove(pdf());
    v->runReport();
    EXPECT_FALSE(QFile::exists(pdf()));
}

} // namespace
