/*
 * Shows production figures either per employee or per department's equipment, in two grids on the
 * tabs "Empl" and "Equip", each reading its own table of the result database. Radio buttons choose
 * the type and show its checkable list; Apply copies the ticked ids into m_emplIDs and m_deptIDs
 * and calls apply. The report view overrides link the main tables and create the analysis tables,
 * fill them from the stored ids, and point both grids at them. Printing runs apply again and picks
 * the report layout by the type chosen.
 */
#include "ProductionAnalysisView.h"
#include "shop/productivity/ProdAnalysisStore.h"
#include "ViewParts.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"
#include "platform/text/Numbers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace dk::productivity {

namespace {

// The figures of both grids: hours as "0000:00", rates and the variance as
// whole numbers (an empty month quantity shows empty).
QList<viewkit::GridColumn> figureColumns()
{
    // Hours columns use the "hours:4" format, the rate and variance columns an empty format.
    const QString hours = QStringLiteral("hours:4");
    const QString whole; // stored as whole numbers
    return {
        {QStringLiteral("MTD\nImpress/\nProd Qty"), QStringLiteral("MTDSTD"), QString(), 80, {}},
        {QStringLiteral("\nTotal\nHr:Min"), QStringLiteral("MTDHRS"), hours, 70, 0},
        {QStringLiteral("\nIPH or\nQty/Hr"), QStringLiteral("MTDIPH"), whole, 60, 0},
        {QStringLiteral("\nAvg.\nHr:Min"), QStringLiteral("MTDAVG"), hours, 70, 0},
        {QStringLiteral("YTD\nImpress/\nProd Qty"), QStringLiteral("YTDSTD"), QString(), 80, {}},
        {QStringLiteral("\nTotal\nHr:Min"), QStringLiteral("YTDHRS"), hours, 70, 0},
        {QStringLiteral("\nIPH or\nQty/Hr"), QStringLiteral("YTDIPH"), whole, 60, 0},
        {QStringLiteral("\nAvg.\nHr:Min"), QStringLiteral("YTDAVG"), hours, 70, 0},
        {QStringLiteral("\nIPH or\nQty/Hr"), QStringLiteral("STDIPH"), whole, 60, 0},
        {QStringLiteral("\nAvg.\nHr:Min"), QStringLiteral("STDAVG"), hours, 70, 0},
        {QStringLiteral("\n%\nVariance"), QStringLiteral("VAR"), whole, 70, 0},
    };
}

// Three label columns followed by the eleven shared figure columns; the headings are three lines,
// and the first line of the month and year quantity headings names their group.
QList<viewkit::GridColumn> employeeColumns()
{
    return QList<viewkit::GridColumn>{
               {QStringLiteral("\n\nEmployee"), QStringLiteral("NAME"), QString(), 130, {}},
               {QStringLiteral("\n\nOp Code"), QStringLiteral("OPCODE"), QString(), 60, {}},
               {QStringLiteral("\n\nDepartment"), QStringLiteral("DESCR"), QString(), 150, {}},
           }
        + figureColumns();
}

// As the employee grid, without the employee name.
QList<viewkit::GridColumn> equipmentColumns()
{
    return QList<viewkit::GridColumn>{
               {QStringLiteral("\n\nOp Code"), QStringLiteral("OPCODE"), QString(), 60, {}},
               {QStringLiteral("\n\nDepartment"), QStringLiteral("DESCR"), QString(), 150, {}},
           }
        + figureColumns();
}

} // namespace

// The lists are filled before the first refreshView, so its ids come from them; with nothing
// ticked that is "00".
ProductionAnalysisView::ProductionAnalysisView(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmProdAnalysis"));
    setWindowTitle(QStringLiteral("Production Analysis"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("WIPList.tb"));
    setDestinationPositions(0, 1);
    toolBar()->setToolVisible(QStringLiteral("BYJOB"), false);
    toolBar()->setToolVisible(QStringLiteral("BYCUST"), false);
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 1);
    buildHeader();

    grid()->gridModel()->setColumns(employeeColumns());
    grid()->gridModel()->setSource([this] { return resultConnection(); });
    grid()->applyColumnWidths();
    grdView2->gridModel()->setColumns(equipmentColumns());
    grdView2->gridModel()->setSource([this] { return resultConnection(); });
    grdView2->applyColumnWidths();

    Loading loading(this);
    fillLists();
    chooseType(0);
    refreshView();
}

void ProductionAnalysisView::buildHeader()
{
    QFrame *header = headerPanel();
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(12);
    auto *options = new QVBoxLayout;
    const char *captions[2] = {"&Employee", "E&quipment"};
    for (int i = 0; i < 2; ++i) {
        optType[i] = new QRadioButton(QString::fromLatin1(captions[i]), header);
        optType[i]->setObjectName(QStringLiteral("optType%1").arg(i));
        options->addWidget(optType[i]);
        // toggled fires for the button turning off as well; only the one turning on acts.
        connect(optType[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                chooseType(i);
        });
        lstSel[i] = new QListWidget(header);
        lstSel[i]->setObjectName(QStringLiteral("lstSel%1").arg(i));
        lstSel[i]->setMaximumHeight(96);
        lstSel[i]->setMinimumWidth(260);
    }
    auto *apply = applyButton(header);
    options->addStretch(1);
    options->addWidget(apply);
    h->addLayout(options);
    h->addWidget(lstSel[0]);
    h->addWidget(lstSel[1]);
    h->addStretch(1);
    connect(apply, &QPushButton::clicked, this, [this] { refreshView(); });

    // The two grids on the tabs "Empl" and "Equip", where the report view
    // keeps its one grid.
    tabView = new QTabWidget(formPanel());
    tabView->setObjectName(QStringLiteral("tabView"));
    // The grid is moved from the form layout into the first tab; tab indexes match the type
    // indexes (0 employees, 1 equipment), which chooseType relies on.
    formLayout()->removeWidget(grid());
    grdView2 = new viewkit::ReportGrid(tabView);
    grdView2->setObjectName(QStringLiteral("grdView2"));
    tabView->addTab(grid(), QStringLiteral("Empl"));
    tabView->addTab(grdView2, QStringLiteral("Equip"));
    formLayout()->addWidget(tabView, 1);
    for (viewkit::ReportGrid *g : {grid(), grdView2})
        g->horizontalHeader()->setMinimumHeight(54);
}

// List 0 holds the employee choices, list 1 the department choices; every item starts unticked
// with the first row current.
void ProductionAnalysisView::fillLists()
{
    try {
        db::Database *db = mainDatabase();
        if (!db) {
            showErrorBox(databaseNotOpen());
            return;
        }
        for (int i = 0; i < 2; ++i) {
            lstSel[i]->clear();
            const QStringList entries = i == 0 ? ProdAnalysisStore::employeeChoices(*db) : ProdAnalysisStore::departmentChoices(*db);
            for (const QString &entry : entries) {
                auto *item = new QListWidgetItem(entry, lstSel[i]);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            if (lstSel[i]->count() > 0)
                lstSel[i]->setCurrentRow(0);
        }
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

// For each ticked item, the text before the first '-' is read as a number, clamped to 0..1e15 and
// padded to two digits: "05 - Bindery" gives "05", "7 - Press" gives "07", "123 - X" gives "123".
// With none ticked the list is ["00"].
QStringList ProductionAnalysisView::getIDList(int list) const
{
    QStringList ids;
    for (int i = 0; i < lstSel[list]->count(); ++i) {
        const QListWidgetItem *item = lstSel[list]->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        const QString head = item->text().section(QLatin1Char('-'), 0, 0).trimmed();
        // The id the item begins with, as a whole number ("05 - Bindery" is 5).
        const qint64 n = qint64(std::clamp(text::leadingNumber(head), 0.0, 1e15));
        ids << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    if (ids.isEmpty())
        ids << QStringLiteral("00");
    return ids;
}

// Checking the radio fires toggled, which calls this again with the same index; that call finds it
// checked and goes on without recursing further.
void ProductionAnalysisView::chooseType(int index)
{
    if (!optType[index]->isChecked())
        optType[index]->setChecked(true);
    lstSel[index]->setVisible(true);
    lstSel[1 - index]->setVisible(false);
    tabView->setCurrentIndex(index);
}

bool ProductionAnalysisView::employeesChosen() const
{
    return optType[0]->isChecked();
}

void ProductionAnalysisView::refreshView()
{
    // The ticks of this Apply choose the rows until the next Apply.
    m_emplIDs = getIDList(0);
    m_deptIDs = getIDList(1);
    apply();
}

// The main tables are linked into the result database before the analysis tables are created
// there.
Outcome ProductionAnalysisView::attachTables(db::Database &result)
{
    linkMainTables(result, {QStringLiteral("EMPLSTDDETL"), QStringLiteral("EMPLSTD"), QStringLiteral("EMPLOYEES"), QStringLiteral("OPN"),
                            QStringLiteral("DEPTS"), QStringLiteral("DEPTSTDDETL"), QStringLiteral("DEPTSTD")});
    ProdAnalysisStore::createTables(result);
    return Outcome::done();
}

Outcome ProductionAnalysisView::buildResult(db::Database &result, int &step)
{
    progressStep(step, QStringLiteral("Setting queries..."));
    // The month and the year to date are those of the moment of the build.
    const AnalysisWindows w = AnalysisWindows::at(clock().now());
    ProdAnalysisStore::fill(result, ProdAnalysisStore::employees(result, m_emplIDs, w), ProdAnalysisStore::equipment(result, m_deptIDs, w));
    return Outcome::done();
}

// SEQ gives the row order the analysis tables were filled in.
void ProductionAnalysisView::bindResult(db::Database &)
{
    gridModel()->setQuery(QStringLiteral("SELECT * FROM EmplProdAnalysis ORDER BY SEQ"));
    grdView2->gridModel()->setQuery(QStringLiteral("SELECT * FROM EquipProdAnalysis ORDER BY SEQ"));
}

bool ProductionAnalysisView::prepareReport(report::ReportRun &run)
{
    // The figures are read again for the ticks of the last Apply, so the
    // month and the year to date end at the moment of printing.
    if (!apply())
        return false;
    const bool employees = employeesChosen();
    run.reportName = employees ? QStringLiteral("EmplProdAnalysis.rpt") : QStringLiteral("EquipProdAnalysis.rpt");
    run.windowTitle = employees ? QStringLiteral("Production Analysis - Employee") : QStringLiteral("Production Analysis - Equipment");
    // The result database is put first among the report's data files.
    run.dataFiles.insert(0, resultDbPath());
    run.connection = resultConnection();
    return true;
}

} // namespace dk::productivity
