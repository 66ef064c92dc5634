/*
 * Builds the summary shift view on EmployeeReportView: a DateRangeRow in the header, a footer of
 * five totals, and a grid over SUMSHIFT. A change of range is passed to criteriaChanged.
 * takeCriteria copies the row's range to m_appliedRange, buildResult sums that range for every
 * employee into the result, and bindResult then shows only the applied employee. calcTotals sums
 * the grid's minute columns into the footer labels.
 */
#include "SummaryShiftView.h"
#include "viewkit/DateBoxes.h"

#include "shop/shift/ShiftClock.h"
#include "shop/shift/ShiftResults.h"

#include "platform/db/Database.h"
#include "viewkit/DateRangeRow.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/PrintScope.h"
#include "viewkit/ReportGrid.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::shift {

namespace {

// The five minute columns are the fields kTotalFields sums, in the same order.
QList<viewkit::GridColumn> summaryColumns()
{
    return {
        {QStringLiteral("Date"), QStringLiteral("DATE"), QStringLiteral("date:dd-MMM-yy"), 90, {}},
        {QStringLiteral("Available"), QStringLiteral("AVAIL"), QStringLiteral("minutes:3"), 80, {}},
        {QStringLiteral("Charged"), QStringLiteral("CHG"), QStringLiteral("minutes:3"), 80, {}},
        {QStringLiteral("Logged"), QStringLiteral("LOGGED"), QStringLiteral("minutes:3"), 80, {}},
        {QStringLiteral("Attended"), QStringLiteral("ATTEND"), QStringLiteral("minutes:3"), 80, {}},
        {QStringLiteral("Unattended"), QStringLiteral("UNATTEND"), QStringLiteral("minutes:3"), 80, {}},
    };
}

// Caption i goes with field i and lblTotals[i]; the two arrays and the labels must keep the same
// order and count of five.
const char *const kTotalCaptions[5] = {"Total Available:", "Total Charged:", "Total Logged:", "Total Attended:",
                                       "Total Unattended:"};
const char *const kTotalFields[5] = {"AVAIL", "CHG", "LOGGED", "ATTEND", "UNATTEND"};

} // namespace

SummaryShiftView::SummaryShiftView(QWidget *parent)
    : EmployeeReportView(QStringLiteral("frmSumShift"), QStringLiteral("Summary Shift Report"), QStringLiteral("SumShift.tb"),
                         QStringLiteral("Could not create temporary data file for Summary Shift Report."), parent)
{
    m_range = viewkit::DateRangeRow::inGrid(headerGrid(), 1, 4, QStringLiteral("&Dates:"), viewkit::DateBoxMode::Hide);
    // As in the shift view, the spare header width goes to column 3.
    headerGrid()->setColumnStretch(3, 1);
    connect(m_range, &viewkit::DateRangeRow::changed, this, &SummaryShiftView::criteriaChanged);
    buildFooter();
    finishSetup(summaryColumns());
    // The columns stand together at their widths; the spare width stays at the right.
    grid()->horizontalHeader()->setStretchLastSection(false);
}

void SummaryShiftView::buildFooter()
{
    auto *footer = new QFrame(formPanel());
    footer->setObjectName(QStringLiteral("pnlFooter"));
    auto *g = new QGridLayout(footer);
    g->setContentsMargins(10, 4, 10, 6);
    g->setHorizontalSpacing(10);
    for (int i = 0; i < 5; ++i) {
        lblTotals[i] = new QLabel(footer);
        lblTotals[i]->setObjectName(QStringLiteral("lblTotals%1").arg(i));
        // Totals 0 to 2 fill rows 0 to 2 of columns 0 and 1, and totals 3 and 4 take rows 0 and 1
        // of columns 2 and 3. For example, i = 4 gives row 1, column 2, with its value in column
        // 3.
        const int column = i < 3 ? 0 : 2;
        const int row = i < 3 ? i : i - 3;
        g->addWidget(new QLabel(QString::fromLatin1(kTotalCaptions[i]), footer), row, column);
        g->addWidget(lblTotals[i], row, column + 1);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    formLayout()->addWidget(footer);
}

void SummaryShiftView::fillCriteria()
{
    // New criteria start from the Today preset.
    m_range->choose(shop::DatePreset::Today);
}

void SummaryShiftView::takeCriteria()
{
    // A range edited later does not change the build or the printed DateRange until the next
    // takeCriteria.
    m_appliedRange = m_range->range();
}

Outcome SummaryShiftView::attachTables(db::Database &result)
{
    createSummaryTable(result);
    return Outcome::done();
}

Outcome SummaryShiftView::buildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    if (!main)
        return databaseNotOpen();
    progressStep(step, QStringLiteral("Summing shifts..."));
    // Every employee of the range: the report may print them all.
    const QList<SummaryRow> rows = summaryShift(*main, QString(), m_appliedRange);
    progressStep(step, QStringLiteral("Writing result file..."));
    // The whole range is summed before anything is written to the result table.
    fillSummaryTable(result, rows);
    return Outcome::done();
}

void SummaryShiftView::bindResult(db::Database &)
{
    // DATE is quoted as an identifier because it is also an SQL keyword.
    gridModel()->setQuery(QStringLiteral("SELECT * FROM SUMSHIFT WHERE EMPLID = ? ORDER BY \"DATE\""), {appliedEmployee()});
}

void SummaryShiftView::calcTotals()
{
    for (int i = 0; i < 5; ++i)
        lblTotals[i]->setText(hoursText(columnTotal(QString::fromLatin1(kTotalFields[i])), 3));
}

bool SummaryShiftView::prepareReport(report::ReportRun &run)
{
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Employee"), QStringLiteral("Employee"),
                                             QStringLiteral("Employees"), appliedEmployee());
    if (scope == viewkit::ScopeCancelled)
        return false;
    run.reportName = QStringLiteral("SumShift.rpt");
    run.windowTitle = QStringLiteral("Summary Shift Report");
    // The rows of the last refresh: the report prints what the grid was built from.
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{SummaryShift.EMPLID} = ") + report::formulaQuote(appliedEmployee());
    // The printed range is the applied one, the range the result was built from.
    run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), QStringLiteral("Date Range: ") + shop::dateRangeText(m_appliedRange)};
    return true;
}

} // namespace dk::shift
