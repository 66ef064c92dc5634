/*
 * Shows production hours per department, operation and employee over a date range, chosen with a
 * department combo, an operation combo that depends on it, and a date row. Every refresh goes
 * through apply(), which drives attachTables, then buildResult to compute the Production table in
 * the result database, then bindResult to point the grid at it. buildResult also records the span
 * and the criteria text of those figures, so a print describes what is shown rather than what is
 * typed later. The Loading guard keeps combo signals from re-reading while the lists are being
 * filled.
 */
#include "DepartmentProductionView.h"
#include "viewkit/DateBoxes.h"
#include "shop/productivity/ProductivitySql.h"
#include "ViewParts.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "viewkit/DateRangeRow.h"
#include "viewkit/FillCombo.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace dk::productivity {

namespace {

// "*" heads both combos and stands for every department or operation; it is compared after
// trimming.
const QString kAll = QStringLiteral("*");

QList<viewkit::GridColumn> gridColumns()
{
    // A leading newline puts a caption on the second header line; only "Hours" has a top line,
    // over the three hour columns.
    return {
        {QStringLiteral("\nID"), QStringLiteral("DEPTID"), QString(), 60, {}},
        {QStringLiteral("\nDept/Operation"), QStringLiteral("DEPT"), QString(), 160, {}},
        {QStringLiteral("\nID"), QStringLiteral("EMPLID"), QString(), 40, {}},
        {QStringLiteral("\nName"), QStringLiteral("NAME"), QString(), 140, {}},
        {QStringLiteral("Hours\nTotal"), QStringLiteral("STOTHRS"), QString(), 80, {}},
        {QStringLiteral("\nAvail/Chrg"), QStringLiteral("SCHGHRS"), QString(), 90, {}},
        {QStringLiteral("\nVar/Eff %"), QStringLiteral("SVARIANCE"), QString(), 80, {}},
    };
}

} // namespace

DepartmentProductionView::DepartmentProductionView(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmProduction"));
    setWindowTitle(QStringLiteral("Departmental Production"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("SumShift.tb"));
    setDestinationPositions(0, 1);
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 1);
    buildHeader();

    // The source is set once here; bindResult only changes the query.
    grid()->gridModel()->setColumns(gridColumns());
    grid()->gridModel()->setSource([this] { return resultConnection(); });
    grid()->applyColumnWidths();

    // fillCombos(false) chooses the Today preset, then one refresh reads the opening view.
    Loading loading(this);
    fillCombos(false);
    refreshView();
}

void DepartmentProductionView::buildHeader()
{
    QFrame *header = headerPanel();
    QGridLayout *g = headerGrid(header);

    cboDept = typeAheadCombo(QStringLiteral("cboDept"), header);
    cboOpn = typeAheadCombo(QStringLiteral("cboOpn"), header);
    for (QComboBox *b : {cboDept, cboOpn})
        b->setMinimumWidth(80);
    lblDept = valueLabel(QStringLiteral("lblDept"), header);
    lblOpn = valueLabel(QStringLiteral("lblOpn"), header);
    lblDept->setText(QStringLiteral("All"));
    lblOpn->setText(QStringLiteral("All"));
    auto *deptLabel = new QLabel(QStringLiteral("&Dept ID:"), header);
    deptLabel->setBuddy(cboDept);
    auto *opnLabel = new QLabel(QStringLiteral("&Opn ID:"), header);
    opnLabel->setBuddy(cboOpn);

    g->addWidget(deptLabel, 0, 0);
    g->addWidget(cboDept, 0, 1);
    g->addWidget(lblDept, 0, 2, 1, 2);
    g->addWidget(opnLabel, 1, 0);
    g->addWidget(cboOpn, 1, 1);
    g->addWidget(lblOpn, 1, 2, 1, 2);
    // A date preset change re-reads at once.
    m_dates = addDateRow(this, g, QStringLiteral("D&ates:"), viewkit::DateBoxMode::Hide, [this] { refreshView(); });

    // Typing moves the choice (and the operation list with the department)
    // without re-reading; a pick from the list, Apply or a new date preset
    // re-reads.
    connect(cboDept, &QComboBox::currentIndexChanged, this, [this] {
        // The operation list is refilled under Loading, so cboOpn's change handler skips its
        // label; lblOpn is therefore set to "All" explicitly.
        if (isLoading())
            return;
        Loading busy(this);
        fillCombos(true);
        setDeptLabel();
        lblOpn->setText(QStringLiteral("All"));
    });
    connect(cboOpn, &QComboBox::currentIndexChanged, this, [this] {
        if (!isLoading())
            setOpnLabel();
    });
    // activated comes from the user's choice, not from programmatic index changes, so refilling a
    // list does not re-read.
    for (QComboBox *b : {cboDept, cboOpn})
        connect(b, &QComboBox::activated, this, [this] {
            if (!isLoading())
                refreshView();
        });
}

void DepartmentProductionView::resetOperations()
{
    cboOpn->clear();
    cboOpn->addItem(kAll);
    cboOpn->setCurrentIndex(0);
    // With only "*" and the box disabled, no single operation can be chosen while the department
    // is "*".
    cboOpn->setEnabled(false);
}

void DepartmentProductionView::fillCombos(bool forOperations)
{
    try {
        db::Database *db = mainDatabase();
        if (!db) {
            showErrorBox(databaseNotOpen());
            return;
        }
        if (!forOperations) {
            cboDept->clear();
            cboDept->addItem(kAll);
            // "*" is added before the department ids and is selected even if the fill reports a
            // problem, so the combo keeps a usable choice.
            const Outcome problem = viewkit::fillCombo(cboDept, ProductionStore::departmentIds(*db), QStringLiteral("DEPTID"), QString(), false);
            cboDept->setCurrentIndex(0);
            if (!problem) {
                showErrorBox(problem);
                return;
            }
            resetOperations();
            // A full fill also resets the dates to Today.
            m_dates->choose(shop::DatePreset::Today);
            return;
        }
        const QString dept = cboDept->currentText().trimmed();
        // A department of "*" leaves the operations at "*", disabled.
        if (dept == kAll) {
            resetOperations();
            return;
        }
        cboOpn->clear();
        cboOpn->addItem(kAll);
        const db::Rows ops = ProductionStore::operationNumbers(*db, dept);
        showErrorBox(viewkit::fillCombo(cboOpn, ops, QStringLiteral("OPN"), QString(), false));
        cboOpn->setEnabled(true);
        // A department without operations leaves the choice empty.
        if (ops.isEmpty())
            cboOpn->setCurrentIndex(-1);
        else
            cboOpn->setCurrentIndex(0);
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void DepartmentProductionView::setDeptLabel()
{
    const QString dept = cboDept->currentText().trimmed();
    if (dept == kAll) {
        lblDept->setText(QStringLiteral("All"));
        return;
    }
    try {
        // When the database is closed or no name is found, the label keeps its previous text.
        if (db::Database *db = mainDatabase())
            if (const auto name = ProductionStore::departmentName(*db, dept))
                lblDept->setText(*name);
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void DepartmentProductionView::setOpnLabel()
{
    const QString opn = cboOpn->currentText().trimmed();
    if (opn == kAll) {
        lblOpn->setText(QStringLiteral("All"));
        return;
    }
    try {
        if (db::Database *db = mainDatabase())
            if (const auto name = ProductionStore::operationName(*db, cboDept->currentText().trimmed(), opn))
                lblOpn->setText(*name);
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

ProductionChoice DepartmentProductionView::choice() const
{
    ProductionChoice c;
    c.dept = cboDept->currentText().trimmed();
    c.opn = cboOpn->currentText().trimmed();
    c.range = m_dates->range();
    // Each choice carries the program clock's today alongside the range and both combo texts.
    c.today = clock().today();
    return c;
}

void DepartmentProductionView::refreshView()
{
    apply();
}

Outcome DepartmentProductionView::attachTables(db::Database &result)
{
    linkMainTables(result, {QStringLiteral("MODA"), QStringLiteral("EMPLOYEES"), QStringLiteral("OPN"), QStringLiteral("DEPTS")});
    ProductionStore::createTable(result);
    return Outcome::done();
}

Outcome DepartmentProductionView::buildResult(db::Database &result, int &step)
{
    progressStep(step, QStringLiteral("Setting queries..."));
    const ProductionChoice c = choice();
    ProductionStore::fill(result, ProductionStore::compute(result, c));
    // The report states what these figures are of, whatever is typed later.
    m_shownSpan = bookedSpan(result, c.range, c.today);
    // criteriaText reads lblDept and lblOpn, so the labels as they stand at build time go into the
    // report.
    m_shownCriteria = criteriaText(c);
    return Outcome::done();
}

QString DepartmentProductionView::criteriaText(const ProductionChoice &c) const
{
    // With department "A" named "Assembly" and operation "*", the text is "Assembly, All
    // Operations"; with operation "C" named "Cutting", it is "Assembly-Cutting".
    if (c.dept == kAll)
        return QStringLiteral("All Departments and Operations");
    if (c.opn == kAll)
        return lblDept->text().trimmed() + QStringLiteral(", All Operations");
    return lblDept->text().trimmed() + QLatin1Char('-') + lblOpn->text().trimmed();
}

void DepartmentProductionView::bindResult(db::Database &)
{
    // Rows come back in SEQ order.
    gridModel()->setQuery(QStringLiteral("SELECT * FROM Production ORDER BY SEQ"));
}

bool DepartmentProductionView::prepareReport(report::ReportRun &run)
{
    run.reportName = QStringLiteral("Production.rpt");
    run.windowTitle = QStringLiteral("Departmental Production");
    // The report shows the figures of the last refresh; its date line states
    // the dates shown ("<All>": the span of the bookings) and its criteria
    // line what they were chosen by.
    if (m_shownCriteria.isEmpty()) {
        // Before any refresh has recorded them, the span and criteria come from the current
        // choice, with the span taken from the main database's bookings when it is open.
        const ProductionChoice c = choice();
        m_shownSpan = c.range;
        if (db::Database *main = mainDatabase())
            m_shownSpan = bookedSpan(*main, c.range, c.today);
        m_shownCriteria = criteriaText(c);
    }
    run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), QStringLiteral("Date Range: ") + dateRangeWords(m_shownSpan)}
                 << report::FormulaAssignment{QStringLiteral("Criteria"), m_shownCriteria};
    // When there is a result database, it goes first among the report's data files and its
    // connection is used.
    if (!resultDbPath().isEmpty()) {
        run.dataFiles.insert(0, resultDbPath());
        run.connection = resultConnection();
    }
    return true;
}

} // namespace dk::productivity
