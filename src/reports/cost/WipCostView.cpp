/*
 * The job-cost work-in-process view. It adds a Summary/Detailed tab pair and a details toggle to
 * the shared WIP view. At each Apply, WipCostStore builds the cost tables in the result database.
 * The summary grid is then bound with the applied sort and the detail grid with its fixed
 * statement. Printing picks the summary or the detailed report from the toggle. The toggle and the
 * current tab are kept in step both ways through showDetails.
 */
#include "WipCostView.h"
#include "shop/cost/WipCostStore.h"
#include "WipSelectionPanel.h"
#include "WipViewSetup.h"

#include "platform/db/Database.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk::cost {

namespace {

// A heading's upper line is set only on the first column of a group. "Cost" spans the next two
// columns, "Retail" the two after, and "Total" the last two. Money columns show two decimals.
QList<viewkit::GridColumn> summaryColumns()
{
    const QString money = QStringLiteral("number:2");
    return {
        twoLineColumn(QString(), QStringLiteral("Job #"), QStringLiteral("JOB"), QString(), 75),
        twoLineColumn(QString(), QStringLiteral("Client"), QStringLiteral("CLIENT"), QString(), 150),
        twoLineColumn(QString(), QStringLiteral("Date"), QStringLiteral("STARTDATE"), QStringLiteral("date"), 80),
        twoLineColumn(QString(), QStringLiteral("Due"), QStringLiteral("DUE"), QStringLiteral("date"), 80),
        twoLineColumn(QStringLiteral("Cost"), QStringLiteral("Material"), QStringLiteral("TOTMATLCOST"), money, 80),
        twoLineColumn(QString(), QStringLiteral("Labor"), QStringLiteral("TOTLABORCOST"), money, 80),
        twoLineColumn(QStringLiteral("Retail"), QStringLiteral("Material"), QStringLiteral("TOTMATLRETAIL"), money, 80),
        twoLineColumn(QString(), QStringLiteral("Labor"), QStringLiteral("TOTLABORRETAIL"), money, 80),
        twoLineColumn(QStringLiteral("Total"), QStringLiteral("Cost"), QStringLiteral("TOTCOST"), money, 80),
        twoLineColumn(QString(), QStringLiteral("Retail"), QStringLiteral("TOTRETAIL"), money, 80),
    };
}

// The field names here must match what detailSql selects. The client and due columns read ACCTNAME
// and DUEDATE, not the summary's CLIENT and DUE. "% Mkup" shows no decimals.
QList<viewkit::GridColumn> detailColumns()
{
    const QString money = QStringLiteral("number:2");
    return {
        twoLineColumn(QString(), QStringLiteral("Job #"), QStringLiteral("JOB"), QString(), 75),
        twoLineColumn(QString(), QStringLiteral("Client"), QStringLiteral("ACCTNAME"), QString(), 140),
        twoLineColumn(QString(), QStringLiteral("Date"), QStringLiteral("STARTDATE"), QStringLiteral("date"), 80),
        twoLineColumn(QString(), QStringLiteral("Due"), QStringLiteral("DUEDATE"), QStringLiteral("date"), 80),
        twoLineColumn(QString(), QStringLiteral("Code #"), QStringLiteral("KEY"), QString(), 60),
        twoLineColumn(QString(), QStringLiteral("Description"), QStringLiteral("DESCR"), QString(), 170),
        twoLineColumn(QString(), QStringLiteral("Qty"), QStringLiteral("QTY"), QStringLiteral("integer"), 60),
        twoLineColumn(QString(), QStringLiteral("Stock"), QStringLiteral("SCOST"), money, 70),
        twoLineColumn(QStringLiteral("Material"), QStringLiteral("Camera"), QStringLiteral("CCOST"), money, 70),
        twoLineColumn(QString(), QStringLiteral("Other"), QStringLiteral("OCOST"), money, 70),
        twoLineColumn(QString(), QStringLiteral("Mat'l Cost"), QStringLiteral("MATLCOST"), money, 80),
        twoLineColumn(QString(), QStringLiteral("Labor Cost"), QStringLiteral("LABORCOST"), money, 80),
        twoLineColumn(QString(), QStringLiteral("% Mkup"), QStringLiteral("PCT"), QStringLiteral("number:0"), 55),
        twoLineColumn(QString(), QStringLiteral("Retail"), QStringLiteral("RETAIL"), money, 80),
    };
}

} // namespace

WipCostView::WipCostView(QWidget *parent)
    : WipReportView(QStringLiteral("frmWIPDravick"), QStringLiteral("WIP - Job Cost"), parent)
{
    // The details toggle, at the foot of the panel left of Reset and Apply.
    WipSelectionPanel *panel = selectionPanel();
    // The name follows the panel's btnSel0..3 series, and the width matches the panel's first row
    // button.
    btnDetails = new QToolButton(panel);
    btnDetails->setObjectName(QStringLiteral("btnSel4"));
    btnDetails->setCheckable(true);
    btnDetails->setText(QStringLiteral("Show Details"));
    btnDetails->setMinimumWidth(panel->btnSel[0]->width());
    // Index 0 places the toggle ahead of everything already in the foot layout.
    panel->footLayout()->insertWidget(0, btnDetails);
    connect(btnDetails, &QToolButton::clicked, this, [this](bool down) { showDetails(down); });

    // The two grids on the tabs "Summary" and "Detailed".
    tabView = new QTabWidget(formPanel());
    tabView->setObjectName(QStringLiteral("tabView"));
    // The inherited grid is taken out of the form layout and becomes the first tab. The tab widget
    // then takes its place with stretch 1.
    formLayout()->removeWidget(grid());
    tabView->addTab(grid(), QStringLiteral("Summary"));
    grdDetailed = new viewkit::ReportGrid(tabView);
    grdDetailed->setObjectName(QStringLiteral("grdDetailed"));
    tabView->addTab(grdDetailed, QStringLiteral("Detailed"));
    formLayout()->addWidget(tabView, 1);
    // setCurrentIndex inside showDetails also fires this signal. The check stops a second call
    // when the toggle already matches tab 1 (Detailed).
    connect(tabView, &QTabWidget::currentChanged, this, [this](int tab) {
        if (btnDetails->isChecked() != (tab == 1))
            showDetails(tab == 1);
    });

    setTwoLineColumns(grid(), summaryColumns());
    setTwoLineColumns(grdDetailed, detailColumns());
    // 4 matches the four stages WipCostStore::build reports through step.
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 4);

    // Runs last so that both grids and their columns exist before the first build binds them.
    firstApply();
}

void WipCostView::showDetails(bool down)
{
    // Needed when called from a tab change, where the button was not clicked.
    btnDetails->setChecked(down);
    btnDetails->setText(down ? QStringLiteral("Hide Details") : QStringLiteral("Show Details"));
    tabView->setCurrentIndex(down ? 1 : 0);
}

Outcome WipCostView::attachTables(db::Database &result)
{
    WipCostStore::createTables(result);
    // The main tables the cost build works with are linked into the result database after its own
    // tables are created.
    linkMainTables(result, {QStringLiteral("DEPTS"), QStringLiteral("JOB"), QStringLiteral("MODA"), QStringLiteral("STOCK"),
                            QStringLiteral("OPN"), QStringLiteral("STOCKMARKUP"), QStringLiteral("STOCKCAT"), QStringLiteral("JOBLOG")});
    return Outcome::done();
}

void WipCostView::buildTables(db::Database &main, db::Database &result, const WipCriteria &c,
                                const std::function<void(const QString &)> &step)
{
    WipCostStore::build(main, result, c, step);
}

void WipCostView::bindResult(db::Database &result)
{
    WipReportView::bindResult(result);
    // The base class has already bound the main grid. The detail grid gets the same lazily fetched
    // result connection.
    grdDetailed->gridModel()->setSource([this] { return resultConnection(); });
    try {
        // A failing summary query is swallowed so that the detail grid is still bound. A DbError
        // from the detail query is not caught here.
        gridModel()->setQuery(WipCostStore::summarySql(appliedCriteria().sort));
    } catch (const db::DbError &) {
        // Each binding on its own: the grid keeps what it showed.
    }
    grdDetailed->gridModel()->setQuery(WipCostStore::detailSql());
}

void WipCostView::refreshOpenView()
{
    // The base class refreshes the main grid; the detail grid is requeried separately, and its
    // error is shown in a box rather than thrown.
    ReportView::refreshOpenView();
    try {
        grdDetailed->gridModel()->requery();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

bool WipCostView::prepareReport(report::ReportRun &run)
{
    // The report follows the toggle, which showDetails keeps in step with the tab.
    if (btnDetails->isChecked()) {
        run.windowTitle = QStringLiteral("Detailed Job Cost Report - Work In Process");
        run.reportName = QStringLiteral("WIPDravickDetail.rpt");
    } else {
        run.windowTitle = QStringLiteral("Summary Job Cost Report - Work In Process");
        run.reportName = QStringLiteral("WIPDravickSummary.rpt");
        // Only the summary report is given an explicit order: ascending start date when sorting by
        // date, otherwise ascending job. This matches the grid's applied sort.
        run.sortFields << (appliedCriteria().sort == WipCriteria::ByDate ? QStringLiteral("+{SumCost.STARTDATE}")
                                                                         : QStringLiteral("+{SumCost.JOB}"));
    }
    // Both reports get the date-range and criteria formulas of the applied choices, not of the
    // panel's current state.
    run.formulas << wipFormulas(appliedCriteria());
    return true;
}

} // namespace dk::cost
