/*
 * The overdue work-in-process view: a single grid of jobs that WipDueStore builds into the result
 * database at each Apply, using the clock's today as the cut-off. The grid is queried with the
 * applied sort. It prints as "WIPDue.rpt" with the same sort and the shared WIP formulas.
 */
#include "WipOverdueView.h"
#include "shop/cost/WipDueStore.h"
#include "WipSelectionPanel.h"
#include "WipViewSetup.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"


namespace dk::cost {

namespace {

// The due date comes first. The actual start is shown as plain text with no date format, and days
// late as a whole number.
QList<viewkit::GridColumn> dueColumns()
{
    return {
        twoLineColumn(QStringLiteral("Due"), QStringLiteral("Date"), QStringLiteral("DUEDATE"), QStringLiteral("date"), 80),
        twoLineColumn(QStringLiteral("Order"), QStringLiteral("Date"), QStringLiteral("STARTDATE"), QStringLiteral("date"), 80),
        twoLineColumn(QStringLiteral("Actual Start"), QStringLiteral("Date/Time"), QStringLiteral("SACTUALSTARTDATE"), QString(), 130),
        twoLineColumn(QStringLiteral("Late"), QStringLiteral("Days"), QStringLiteral("LATEDAYS"), QStringLiteral("integer"), 45),
        twoLineColumn(QString(), QStringLiteral("Job #"), QStringLiteral("JOB"), QString(), 75),
        twoLineColumn(QString(), QStringLiteral("Qty"), QStringLiteral("QTY"), QStringLiteral("integer"), 60),
        twoLineColumn(QString(), QStringLiteral("Client"), QStringLiteral("CLIENT"), QString(), 150),
        twoLineColumn(QString(), QStringLiteral("Job Description"), QStringLiteral("DSCR"), QString(), 240),
        twoLineColumn(QString(), QStringLiteral("Last Location"), QStringLiteral("LASTLOCN"), QString(), 200),
        twoLineColumn(QString(), QStringLiteral("Empl ID"), QStringLiteral("EMPLID"), QString(), 60),
        twoLineColumn(QString(), QStringLiteral("Empl Name"), QStringLiteral("NAME"), QString(), 130),
    };
}

} // namespace

WipOverdueView::WipOverdueView(QWidget *parent)
    : WipReportView(QStringLiteral("frmWIPDue"), QStringLiteral("WIP - Overdue"), parent)
{
    setTwoLineColumns(grid(), dueColumns());
    // 2 is the stage count given for this build, against the 4 the cost view gives for its four
    // stages.
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 2);
    firstApply();
}

Outcome WipOverdueView::attachTables(db::Database &result)
{
    WipDueStore::createTables(result);
    linkMainTables(result, {QStringLiteral("DEPTS"), QStringLiteral("MODA"), QStringLiteral("OPN"), QStringLiteral("JOBLOG"),
                            QStringLiteral("EMPLOYEES")});
    return Outcome::done();
}

void WipOverdueView::buildTables(db::Database &main, db::Database &result, const WipCriteria &c,
                            const std::function<void(const QString &)> &step)
{
    // Today is read at each build, so a view left open judges lateness afresh at every Apply.
    WipDueStore::build(main, result, c, clock().today(), step);
}

void WipOverdueView::bindResult(db::Database &result)
{
    WipReportView::bindResult(result);
    // Runs after the base class has made the built choices the applied ones, so the grid's order
    // is that of this build.
    gridModel()->setQuery(WipDueStore::selectSql(appliedCriteria().sort));
}

bool WipOverdueView::prepareReport(report::ReportRun &run)
{
    run.reportName = QStringLiteral("WIPDue.rpt");
    run.windowTitle = QStringLiteral("Work In Process - Overdue");
    const WipCriteria &c = appliedCriteria();
    run.formulas << wipFormulas(c);
    // The report's sort mirrors the grid's: ascending start date when sorting by date, otherwise
    // ascending job.
    run.sortFields << (c.sort == WipCriteria::ByDate ? QStringLiteral("+{WIPDue.STARTDATE}") : QStringLiteral("+{WIPDue.JOB}"));
    return true;
}

} // namespace dk::cost
