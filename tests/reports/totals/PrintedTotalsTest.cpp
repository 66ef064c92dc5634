// The totals of the printed reports, read back from their PDFs: every total
// is the sum of the rows printed above it, as they are printed. The reports
// are printed as a user prints them, on the sample shop and on a small shop
// whose rows round to a cent the unrounded sums would miss.
#include "PdfText.h"
#include "PrintedTotals.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"
#include "WidgetDriver.h"
#include "WipPanelClicks.h"

#include "database/ProgramState.h"
#include "platform/clock/Clock.h"
#include "viewkit/JobPicker.h"
#include "reports/cost/WipSelectionPanel.h"
#include "reports/cost/JobCostView.h"
#include "reports/cost/JobStatusView.h"
#include "reports/cost/WipCostView.h"
#include "reports/cost/WipOverdueView.h"
#include "reports/cost/JobListingView.h"
#include "reports/productivity/EmployeeProductionView.h"
#include "viewkit/DateRangeRow.h"
#include "reports/shift/ShiftDayView.h"
#include "reports/shift/SummaryShiftView.h"
#include "reports/shift/TimeClockView.h"
#include "shop/DateRange.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace dk;

namespace {

// Every view in these tests is shown at this size before it prints.
const QSize kSize(1000, 640);

// Joins a line's words with single spaces, which is the form the tests match text against.
QString textOf(const QList<test::PdfWord> &line)
{
    QStringList out;
    for (const test::PdfWord &w : line)
        out << w.text;
    return out.join(QLatin1Char(' '));
}

// The rows and totals of each printed report.
const test::TotalsRule kJobCost{QRegularExpression(QStringLiteral("^(Labor|Material) ")),
                                QRegularExpression(QStringLiteral("^Total for job ")),
                                QRegularExpression(QStringLiteral("^Grand total")), {}};
// Summary rows start with the eight-digit job number; there are no group totals, only the totals
// line at the end.
const test::TotalsRule kWipSummary{QRegularExpression(QStringLiteral("^\\d{8} ")), {},
                                   QRegularExpression(QStringLiteral("^Totals for ")), {}};
// Detail rows start with two to four digits and are totalled for each job and overall.
const test::TotalsRule kWipDetail{QRegularExpression(QStringLiteral("^\\d{2,4} ")),
                                  QRegularExpression(QStringLiteral("^Total for job ")),
                                  QRegularExpression(QStringLiteral("^Grand total")), {}};
// Rows start with a day, a three-letter month and a two-digit year. Each employee has a totals
// line, and all employees together have one more. Both the summary shift and the time clock
// reports use this rule.
const test::TotalsRule kEmployeeDays{QRegularExpression(QStringLiteral("^\\d\\d-[A-Z][a-z]{2}-\\d\\d ")),
                                     QRegularExpression(QStringLiteral("^Totals for ")),
                                     QRegularExpression(QStringLiteral("^All employees")), {}};
// The shift day's "Total Qty" line is checked by column. Its figure after "Value:" prints away
// from that column, so it is checked against the last word of each row. There is no grand total.
const test::TotalsRule kShiftDay{QRegularExpression(QStringLiteral("^\\d{8} ")),
                                 QRegularExpression(QStringLiteral("^Total Qty: ")), {},
                                 {{QStringLiteral("Value:"), -1}}};
// Like the employee days rule, but with a four-digit year and a group total line that starts with
// "Total" and an opening parenthesis.
const test::TotalsRule kHours{QRegularExpression(QStringLiteral("^\\d\\d-[A-Z][a-z]{2}-\\d{4} ")),
                              QRegularExpression(QStringLiteral("^Total \\(")),
                              QRegularExpression(QStringLiteral("^All employees")), {}};
// Rows begin with Open or Closed and the job number; the grand total is any line that contains the
// word "listed".
const test::TotalsRule kJobListing{QRegularExpression(QStringLiteral("^(Open|Closed) \\d{8} ")), {},
                                   QRegularExpression(QStringLiteral(" listed ")), {}};

// Fixture that prints reports as a user does and checks each PDF's totals against its rows;
// m_printed keeps every PDF path in print order.
class PrintedTotals : public test::ReportShopTest {
protected:
    // A report as a user prints it: on the printer (F4, F5) from the view's
    // grid, every job or employee when asked; the PDF's lines.
    QList<QList<test::PdfWord>> print(viewkit::ReportView &view, const QString &name, int scope = viewkit::ScopeAll)
    {
        // The asker answers every question with the given scope and ignores its caption and
        // choices.
        viewkit::installPrintScopeAsker([scope](auto &&...) { return scope; });
        const QString pdf = path(name + QStringLiteral(".pdf"));
        printFromGrid(view, pdf);
        // Printing must raise no message, and the report name tells apart which print failed.
        EXPECT_EQ(m_prompter.messages(), QStringList()) << name.toStdString();
        m_printed << pdf;
        return test::pdfLines(test::pdfWords(pdf));
    }

    static void expectTotalsOfRows(const QList<QList<test::PdfWord>> &lines, const test::TotalsRule &rule, const char *report)
    {
        const test::TotalsFound found = checkPrintedTotals(lines, rule);
        // The check read rows and compared totals (a report it cannot read
        // would pass unseen).
        EXPECT_GT(found.rows, 0) << report;
        EXPECT_GT(found.figuresChecked, 0) << report;
        // Each problem names the page, the total line, the printed figure, the number of rows and
        // their sum.
        EXPECT_EQ(found.problems, QStringList()) << report;
    }

    static void typeJob(cost::JobCostView &v, const QString &job)
    {
        // Types the job into the view's job picker, which is found by its object name.
        test::WidgetDriver::typeInto(v.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), job, true);
    }

    static void allDates(viewkit::DateRangeRow *range)
    {
        // Emits activated by hand, because setting the index from code does not emit it.
        range->presets()->setCurrentIndex(int(shop::DatePreset::All));
        emit range->presets()->activated(int(shop::DatePreset::All));
    }

    // Each cost report of every job: job cost, integrated invoicing, and the
    // two work-in-process cost reports.
    void expectCostReportsAddUp(const QString &oneJob)
    {
        // The same view class prints job cost and, with the flag set, integrated invoicing. Each
        // prints every job and then only the typed job under the Selected scope.
        for (bool invoicing : {false, true}) {
            auto v = test::shownActive<cost::JobCostView>(kSize, invoicing);
            expectTotalsOfRows(print(*v, invoicing ? QStringLiteral("invoicing") : QStringLiteral("jobcost")), kJobCost,
                               invoicing ? "integrated invoicing, every job" : "job cost, every job");
            typeJob(*v, oneJob);
            expectTotalsOfRows(print(*v, QStringLiteral("jobcost-one"), viewkit::ScopeSelected), kJobCost, "job cost, one job");
        }
        auto wip = test::shownActive<cost::WipCostView>(kSize);
        // Selects every job in the work-in-process panel before the summary prints.
        test::applyEveryJob(wip->selectionPanel());
        expectTotalsOfRows(print(*wip, QStringLiteral("wip-summary")), kWipSummary, "work-in-process cost summary");
        // The toggle switches the same view to its detail form, which is read with the detail
        // rule.
        QTest::mouseClick(wip->detailsToggle(), Qt::LeftButton);
        expectTotalsOfRows(print(*wip, QStringLiteral("wip-detail")), kWipDetail, "work-in-process cost detail");
    }

    QStringList m_printed;
};

TEST_F(PrintedTotals, EveryTotalOfTheSampleShopsReportsIsTheSumOfItsPrintedRows)
{
    // Job 1007 is the one job printed alone in the job cost runs.
    expectCostReportsAddUp(QStringLiteral("1007"));

    auto sum = test::shownActive<shift::SummaryShiftView>(kSize);
    allDates(sum->range());
    expectTotalsOfRows(print(*sum, QStringLiteral("sumshift")), kEmployeeDays, "summary shift");

    auto clock = test::shownActive<shift::TimeClockView>(kSize);
    allDates(clock->range());
    expectTotalsOfRows(print(*clock, QStringLiteral("timeclock")), kEmployeeDays, "time clock");

    auto day = test::shownActive<shift::ShiftDayView>(kSize);
    expectTotalsOfRows(print(*day, QStringLiteral("shift")), kShiftDay, "shift day");

    auto hours = test::shownActive<productivity::EmployeeProductionView>(kSize);
    // Here only the date combo's index is set before printing.
    hours->findChild<QComboBox *>(QStringLiteral("cmbDates"))->setCurrentIndex(int(shop::DatePreset::All));
    expectTotalsOfRows(print(*hours, QStringLiteral("emplprod")), kHours, "employee production hours");

    auto listing = test::shownActive<cost::JobListingView>(kSize);
    expectTotalsOfRows(print(*listing, QStringLiteral("joblisting")), kJobListing, "job listing");
}

// The figures of one job whose rows show 612.63, 64.80 and 133.77 (retail
// of 612.625, 64.80 and 133.77): the job's total is 811.20, where the sum of
// the unrounded figures printed 811.19. And a day of three quarter hours at
// fifty cents an hour: three rows of $0.13 add to $0.39, not $0.38.
class CentShop : public PrintedTotals {
protected:
    // Builds a small shop of its own instead of the sample: one employee, one job, and the
    // bookings whose cents the totals must carry.
    void SetUp() override
    {
        setUpShop(false);
        m_today = dk::clock().today();
        // Press at 72.50 an hour with 30% markup, bindery at 36 with 20%, and sweeping at fifty
        // cents an hour with no markup.
        db().exec(QStringLiteral("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES "
                                 "('02', 'Press', 72.5, 30, 8), ('03', 'Bindery', 36, 20, 8), ('05', 'Sweep', 0.5, 0, 8)"));
        db().exec(QStringLiteral("INSERT INTO OPN (DEPTID, OPN, \"DESC\", PERCENT, OpCode) VALUES "
                                 "('02', '001', 'Press run', 100, '02001'), ('03', '001', 'Folding', 100, '03001'), "
                                 "('05', '001', 'Sweeping', 100, '05001')"));
        // One stock at 9.8 marked up 30%: the 10,500 sheets booked below come to 102.90 cost, and
        // 102.90 × 1.3 gives 133.77 retail.
        db().exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\", THOUSPERCTN, COST1RATE, COST2RATE, COST3RATE, "
                                 "COST1IND, COST2IND, COST3IND) VALUES (1, '0101', '20# BOND WHITE', '5', '9.8', '9.8', '9.8', 1, 99, 99)"));
        db().exec(QStringLiteral("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES ('0101', 30)"));
        db().exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, HRSPERDAY) VALUES ('01', 'Ann Cole', 8)"));
        // The job's dates are set relative to the program's today, so the shop's figures do not
        // depend on the day the test runs.
        db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNAME, \"DESC\", STARTDATE, DUEDATE, STATUS) VALUES "
                                 "('00001007', 'Acme Hardware', 'Weekly specials flyer', ?, ?, 0)"),
                  {m_today.addDays(-3), m_today.addDays(7)});
        const QDateTime day0(QDate(1899, 12, 30), QTime(8, 0));
        // Each labour row logs one hour from 08:00 on day0 but carries its own ELAPSED, and the
        // figures follow ELAPSED: 6.5 × 72.50 = 471.25 cost and 612.625 retail, and 1.5 × 36 = 54
        // cost and 64.80 retail.
        auto labour = [&](const QString &elapsed, const QString &code) {
            db().exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) "
                                     "VALUES ('00001007', ?, '01', ?, ?, ?, ?)"),
                      {m_today, day0, day0.addSecs(3600), elapsed, code});
        };
        labour(QStringLiteral("06:30"), QStringLiteral("02001"));
        labour(QStringLiteral("01:30"), QStringLiteral("03001"));
        // The stock booking takes no time, with both times at 13:00 and elapsed 00:00, for a
        // quantity of 10,500.
        db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, ELAPSED, JOB, MATLCODE, QTY, SLOGINTIME, SLOGOUTTIME) "
                                 "VALUES (?, '01', '00:00', '00001007', '0101', 10500, '13:00', '13:00')"),
                  {QDateTime(m_today, QTime(13, 0))});
        // Three back-to-back quarter hours of sweeping: each is 0.25 × 0.50 = 0.125, printed as
        // 0.13, so the rows add to 0.39.
        for (const char *start : {"07:00", "07:15", "07:30"})
            db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) "
                                     "VALUES (?, '01', ?, ?, '00:15', '00001007', '05001')"),
                      {m_today, QString::fromLatin1(start), QTime::fromString(QString::fromLatin1(start), QStringLiteral("HH:mm"))
                                                                   .addSecs(900)
                                                                   .toString(QStringLiteral("HH:mm"))});
    }

    QDate m_today; // the program's today
};

TEST_F(CentShop, RowsRoundedOnceAddUpToTheTotalsPrinted)
{
    // Runs every cost report on this shop, whose rows are rounded before they are summed.
    expectCostReportsAddUp(QStringLiteral("1007"));
    // The cent itself, as a manager reads it.
    auto v = test::shownActive<cost::JobCostView>(kSize, false);
    print(*v, QStringLiteral("cent"), viewkit::ScopeSelected);
    const QString page = test::pdfPages(m_printed.last()).join(QLatin1Char('\n'));
    // Quantity 10,500, hours 00:00 and 08:00, cost 471.25 + 54 + 102.90 = 628.15, and retail
    // 612.63 + 64.80 + 133.77 = 811.20.
    EXPECT_EQ(test::lineWith(page, QStringLiteral("Total for job")),
              QStringLiteral("Total for job 00001007 10,500 00:00 08:00 $628.15 $811.20"));

    auto day = test::shownActive<shift::ShiftDayView>(kSize);
    const QList<QList<test::PdfWord>> shift = print(*day, QStringLiteral("shift-cent"));
    expectTotalsOfRows(shift, kShiftDay, "shift day");
    QString footer;
    // If several lines start with "Total Qty:", the last one is kept.
    for (const QList<test::PdfWord> &l : shift)
        if (textOf(l).startsWith(QLatin1String("Total Qty:")))
            footer = textOf(l);
    EXPECT_TRUE(footer.endsWith(QStringLiteral("Total Value: $103.29"))) << footer.toStdString(); // 102.90 + 3 x 0.13
}

// A failed build says "The database is not open." in the same words in every
// report view that builds from the main database.
TEST_F(PrintedTotals, EveryReportViewSaysTheDatabaseIsNotOpenInOneWording)
{
    // Each entry makes a fresh view; the loop closes the database before each build and reopens it
    // afterward.
    const QList<std::pair<const char *, std::function<std::unique_ptr<viewkit::ReportView>()>>> views = {
        {"job cost", [] { return std::make_unique<cost::JobCostView>(false); }},
        {"job status", [] { return std::make_unique<cost::JobStatusView>(); }},
        {"work-in-process cost", [] { return std::make_unique<cost::WipCostView>(); }},
        {"work-in-process overdue", [] { return std::make_unique<cost::WipOverdueView>(); }},
        {"shift", [] { return std::make_unique<shift::ShiftDayView>(); }},
        {"summary shift", [] { return std::make_unique<shift::SummaryShiftView>(); }},
        {"time clock", [] { return std::make_unique<shift::TimeClockView>(); }},
    };
    for (const auto &[name, make] : views) {
        auto v = make();
        // Clears any messages left from making the view, so exactly one must come from the failed
        // apply.
        m_prompter.clear();
        state().db->close();
        v->apply();
        // The words are the same everywhere; the box keeps the form of the
        // view's kind of failure.
        ASSERT_EQ(m_prompter.messages().size(), 1) << name;
        EXPECT_EQ(m_prompter.lastMessage().section(QLatin1Char('\n'), 0, 0), QStringLiteral("Error 3000: The database is not open."))
            << name;
        EXPECT_TRUE(m_prompter.lastMessage().endsWith(QStringLiteral("for further assistance."))) << name;
        // The view is destroyed before the database reopens, and the reopened database serves the
        // next view and the rest of the fixture.
        v.reset();
        state().db = db::Database::open(dbPath());
    }
}

// A range without entries prints a plain sentence, not a line of zeros.
TEST_F(PrintedTotals, AnEmptyRangeSaysThereAreNoEntries)
{
    auto sum = test::shownActive<shift::SummaryShiftView>(kSize);
    auto clock = test::shownActive<shift::TimeClockView>(kSize);
    // Both views go through the same steps; the date range is taken from each concrete view.
    for (viewkit::ReportView *v : std::initializer_list<viewkit::ReportView *>{sum.get(), clock.get()}) {
        viewkit::DateRangeRow *range = v == sum.get() ? sum->range() : clock->range();
        range->presets()->setCurrentIndex(int(shop::DatePreset::Custom));
        emit range->presets()->activated(int(shop::DatePreset::Custom));
        // A month that has no entries in the sample shop.
        range->dateBox(0)->setDate(QDate(1999, 1, 1));
        range->dateBox(1)->setDate(QDate(1999, 1, 31));
        QTest::mouseClick(range->applyButton(), Qt::LeftButton);
        // The grid must be empty before printing, or the sentence checked below would prove
        // nothing.
        ASSERT_EQ(v->gridModel()->rowCount(), 0);
        const QList<QList<test::PdfWord>> lines = print(*v, QStringLiteral("empty"));
        QStringList texts;
        for (const QList<test::PdfWord> &l : lines)
            texts << textOf(l);
        EXPECT_TRUE(texts.contains(QStringLiteral("There are no entries for the chosen range."))) << texts.join('\n').toStdString();
        // For an empty range, neither the all-employees line nor a zero time may be printed.
        EXPECT_FALSE(texts.join('\n').contains(QStringLiteral("All employees"))) << texts.join('\n').toStdString();
        EXPECT_FALSE(texts.join('\n').contains(QStringLiteral("000:00"))) << texts.join('\n').toStdString();
    }
}

} // namespace
