/*
 * Lists overdue work-in-process jobs in a grid under the shared selection panel. Apply runs at
 * construction and at each Apply of the panel. BuildResult copies the panel's criteria into
 * mBuilding and has WipDueStore fill the result database. BindResult promotes mBuilding to
 * mApplied, so the grid's sort and the report's formulas and sort follow the choices of the last
 * build that reached binding, not what the panel holds now.
 */
#include "frmWIPDue.h"
#include "WipDueStore.h"
#include "WipSelectionPanel.h"
#include "WipViewSetup.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QFrame>
#include <QVBoxLayout>

namespace dk::cost {

namespace {

// Eleven columns: the four with a qualifier show it over their caption, and the rest leave the top
// line empty.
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

frmWIPDue::frmWIPDue(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmWIPDue"));
    setWindowTitle(QStringLiteral("WIP - Overdue"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("WIPList.tb"));
    setDestinationPositions(0, 1);
    // The view opens on the form face, and the header box that had the focus is restored when the
    // form comes back.
    useFaceTools(this, headerPanel());

    auto *header = new QVBoxLayout(headerPanel());
    header->setContentsMargins(2, 2, 2, 2);
    m_panel = new WipSelectionPanel(headerPanel());
    header->addWidget(m_panel);
    connect(m_panel, &WipSelectionPanel::applyClicked, this, [this] { Apply(); });

    setTwoLineColumns(grid(), dueColumns());
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 2);

    Loading loading(this);
    // The first Apply runs right after the database check, so the grid opens on the panel's
    // default criteria.
    TestDatabaseOpen();
    Apply();
}

QString frmWIPDue::AttachTables(db::Database &result)
{
    WipDueStore::createTables(result);
    linkMainTables(result, {QStringLiteral("DEPTS"), QStringLiteral("MODA"), QStringLiteral("OPN"), QStringLiteral("JOBLOG"),
                            QStringLiteral("EMPLOYEES")});
    return {};
}

QString frmWIPDue::BuildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    if (!main)
        return QStringLiteral("The database is not open.");
    // The choices are snapshotted here, so changes made in the panel during the build do not reach
    // this result.
    mBuilding = m_panel->criteria();
    // The program clock's today goes to the build alongside the criteria; each progress status
    // text advances the step.
    WipDueStore::build(*main, result, mBuilding, clock().today(), [&](const QString &status) { progressStep(step, status); });
    return {};
}

void frmWIPDue::BindResult(db::Database &)
{
    // The built choices become the applied ones only here, where the grid is bound to the new
    // result.
    mApplied = mBuilding;
    gridModel()->setSource([this] { return resultConnection(); });
    // The grid's query takes its order from the applied sort.
    gridModel()->setQuery(WipDueStore::selectSql(mApplied.sort));
}

bool frmWIPDue::prepareReport(report::ReportRun &run)
{
    run.reportName = QStringLiteral("WIPDue.rpt");
    run.windowTitle = QStringLiteral("Work In Process - Overdue");
    run.formulas << mApplied.dateRangeFormula() << mApplied.criteriaFormula();
    // ByDate sorts the printed rows on STARTDATE; any other sort sorts them on JOB.
    run.sortFields << (mApplied.sort == WipCriteria::ByDate ? QStringLiteral("+{WIPDue.STARTDATE}") : QStringLiteral("+{WIPDue.JOB}"));
    return true;
}

} // namespace dk::cost
