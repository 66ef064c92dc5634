/*
 * Fills in the time clock report for one employee on top of the EmployeeReportView base. The
 * constructor adds phone, SSN, a date range row and a two-total box to the base's header grid,
 * then hands the grid its three columns. takeCriteria copies the on-screen range into
 * m_appliedRange. buildResult writes every employee's daily summary for that range into the result
 * database, and bindResult shows only the applied employee's rows. showTotals sums the listed
 * rows, and prepareReport prints with the same applied employee and range.
 */
#include "TimeClockView.h"
#include "viewkit/DateBoxes.h"

#include "shop/shift/ShiftClock.h"
#include "shop/shift/ShiftResults.h"

#include "database/Employees.h"
#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "viewkit/DateRangeRow.h"
#include "platform/db/DbError.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace dk::shift {

namespace {

// Caption, field, format and width of each grid column over the TIMECLOCK rows; the two hour
// columns use the "minutes:3" format, and showTotals passes the same 3 to hoursText so the totals
// read like the rows.
QList<viewkit::GridColumn> clockColumns()
{
    return {
        {QStringLiteral("Date"), QStringLiteral("DATE"), QStringLiteral("date:dd-MMM-yy"), 90, {}},
        {QStringLiteral("Hrs Attended"), QStringLiteral("ATTEND"), QStringLiteral("minutes:3"), 90, {}},
        {QStringLiteral("Hrs Payable"), QStringLiteral("PAYTOT"), QStringLiteral("minutes:3"), 90, {}},
    };
}

} // namespace

TimeClockView::TimeClockView(QWidget *parent)
    : EmployeeReportView(QStringLiteral("frmTimeClock"), QStringLiteral("Time Clock Report"), QStringLiteral("SumShift.tb"),
                         QStringLiteral("Could not create temporary data file for Time Clock Report."), parent)
{
    buildHeader();
    finishSetup(clockColumns());
}

void TimeClockView::buildHeader()
{
    QFrame *header = headerPanel();
    QGridLayout *g = headerGrid();
    lblPhone = new QLabel(header);
    lblPhone->setObjectName(QStringLiteral("lblPhone"));
    lblSSN = new QLabel(header);
    lblSSN->setObjectName(QStringLiteral("lblSSN"));
    auto *who = new QGridLayout;
    who->addWidget(new QLabel(QStringLiteral("Phone #:"), header), 0, 0);
    who->addWidget(lblPhone, 0, 1);
    who->addWidget(new QLabel(QStringLiteral("SSN:"), header), 1, 0);
    who->addWidget(lblSSN, 1, 1);
    // Phone and SSN take column 4 across rows 0 and 1 of the base's header grid; the stretch given
    // to column 3 at the end pushes them to the right edge.
    g->addLayout(who, 0, 4, 2, 1);

    // The date range sits below them at row 2, column 4; a change only notifies the base through
    // criteriaChanged and builds nothing here.
    m_range = viewkit::DateRangeRow::inGrid(g, 2, 4, QStringLiteral("&Dates:"), viewkit::DateBoxMode::Hide);
    connect(m_range, &viewkit::DateRangeRow::changed, this, &TimeClockView::criteriaChanged);

    auto *totals = new QGroupBox(header);
    auto *t = new QGridLayout(totals);
    t->setContentsMargins(8, 4, 8, 4);
    // Caption i goes in column 2*i and its value in column 2*i+1: i=0 uses columns 0 and 1, i=1
    // uses columns 2 and 3; stretching 1 and 3 widens the value columns.
    const char *captions[2] = {"Total Attended:", "Total Payable:"};
    for (int i = 0; i < 2; ++i) {
        lblTotals[i] = new QLabel(totals);
        lblTotals[i]->setObjectName(QStringLiteral("lblTotals%1").arg(i));
        t->addWidget(new QLabel(QString::fromLatin1(captions[i]), totals), 0, 2 * i);
        t->addWidget(lblTotals[i], 0, 2 * i + 1);
    }
    t->setColumnStretch(1, 1);
    t->setColumnStretch(3, 1);
    // The totals box spans the whole header width, row 3, columns 0 to 4.
    g->addWidget(totals, 3, 0, 1, 5);
    g->setColumnStretch(3, 1);
}

void TimeClockView::fillCriteria()
{
    // Only the on-screen range is set; the build sees it once takeCriteria copies it.
    m_range->choose(shop::DatePreset::Today);
}

void TimeClockView::takeCriteria()
{
    // The build and the print formula read this copy, so editing the date boxes afterwards changes
    // neither until it is taken again.
    m_appliedRange = m_range->range();
}

void TimeClockView::showEmployee(db::Database &main)
{
    // When no card is found both labels are cleared rather than keeping the previous employee's
    // details.
    const auto card = employeeCard(main, appliedEmployee());
    lblPhone->setText(card ? card->phone : QString());
    lblSSN->setText(card ? card->ssn : QString());
}

Outcome TimeClockView::attachTables(db::Database &result)
{
    createTimeClockTable(result);
    return Outcome::done();
}

Outcome TimeClockView::buildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    // Without a main database the build ends with databaseNotOpen's outcome and writes no rows.
    if (!main)
        return databaseNotOpen();
    progressStep(step, QStringLiteral("Reading the time clock..."));
    const auto &codes = state().breakCodes;
    // An empty employee id asks for every employee in the range, so the report can print them all;
    // the second and third break codes of the program state are passed on unchanged.
    const QList<SummaryRow> rows = summaryShift(*main, QString(), m_appliedRange, codes[1], codes[2]);
    progressStep(step, QStringLiteral("Writing result file..."));
    fillTimeClockTable(result, rows);
    return Outcome::done();
}

void TimeClockView::bindResult(db::Database &)
{
    // The result table holds all employees; this query lists only the applied one, by date
    // ascending.
    gridModel()->setQuery(QStringLiteral("SELECT * FROM TIMECLOCK WHERE EMPLID = ? ORDER BY \"DATE\""), {appliedEmployee()});
}

void TimeClockView::showTotals()
{
    // Totals come from the grid's current rows, so they cover exactly what is listed.
    lblTotals[0]->setText(hoursText(columnTotal(QStringLiteral("ATTEND")), 3));
    lblTotals[1]->setText(hoursText(columnTotal(QStringLiteral("PAYTOT")), 3));
}

bool TimeClockView::prepareReport(report::ReportRun &run)
{
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Employee"), QStringLiteral("Employee"),
                                             QStringLiteral("Employees"), appliedEmployee());
    // Cancelling returns false and leaves the run unfilled.
    if (scope == viewkit::ScopeCancelled)
        return false;
    run.reportName = QStringLiteral("TimeClock.rpt");
    run.windowTitle = QStringLiteral("Employee Time Clock");
    // Only the single-employee scope adds a selection formula; otherwise every employee written by
    // buildResult is printed.
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{TimeClock.EMPLID} = ") + report::formulaQuote(appliedEmployee());
    run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), shop::dateRangeText(m_appliedRange)};
    return true;
}

} // namespace dk::shift
