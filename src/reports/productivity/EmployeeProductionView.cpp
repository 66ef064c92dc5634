/*
 * Shows one employee's production minutes by day in a grid and prints them as a report. The
 * constructor builds the header (employee picker, name, phone and SSN labels, date row) and sets
 * the grid's columns and source. Then, while loading, it fills the picker and presets the dates
 * before a single refresh. Changing the picker or the dates calls refreshView, which re-reads the
 * header labels and re-queries the grid through EmplProdStore::gridSql. For printing, attachTables
 * links the main tables into the view's result database, buildResult defines the report's query
 * there, and prepareReport asks for the scope and builds the selection formula.
 */
#include "EmployeeProductionView.h"
#include "viewkit/DateBoxes.h"
#include "shop/productivity/EmplProdStore.h"
#include "ViewParts.h"

#include "platform/db/Database.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/DateRangeRow.h"
#include "viewkit/EmployeePicker.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace dk::productivity {

namespace {

QList<viewkit::GridColumn> gridColumns()
{
    // Each entry is caption, field, display format and width; the last column shows the MIN field
    // again with no format, beside the formatted Hours column.
    return {
        {QStringLiteral("Date"), QStringLiteral("DATE"), QStringLiteral("date:dd-MMM-yy"), 110, {}},
        {QStringLiteral("Hours"), QStringLiteral("MIN"), QStringLiteral("minutes:3"), 90, {}},
        {QStringLiteral("Cumulative Hours"), QStringLiteral("CUMMIN"), QStringLiteral("minutes:3"), 130, {}},
        {QStringLiteral("MIN"), QStringLiteral("MIN"), QString(), 70, {}},
    };
}

} // namespace

EmployeeProductionView::EmployeeProductionView(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmEmplProd"));
    setWindowTitle(QStringLiteral("Employee Production Hours"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("EmplProd.tb"));
    setDestinationPositions(0, 1);
    useResultDatabase(QStringLiteral("Could not create temporary data file for Employee Production Hours Report."), 1);
    buildHeader();

    grid()->gridModel()->setColumns(gridColumns());
    // The source is asked for through mainDatabase() each time the grid needs it, and that can be
    // null, as fillCombos allows for.
    grid()->gridModel()->setSource([] { return mainDatabase(); });
    grid()->applyColumnWidths();

    // The picker's change handler checks isLoading(), so filling it here does not refresh the
    // view; the one refresh comes at the end.
    Loading loading(this);
    fillCombos();
    refreshView();
}

void EmployeeProductionView::buildHeader()
{
    QFrame *header = headerPanel();
    QGridLayout *g = headerGrid(header);

    cboEmplID = new viewkit::EmployeePicker(header);
    cboEmplID->setMinimumWidth(80);
    auto *emplLabel = new QLabel(QStringLiteral("&Empl ID:"), header);
    emplLabel->setBuddy(cboEmplID);
    lblName = valueLabel(QStringLiteral("lblName"), header);
    lblPhone = valueLabel(QStringLiteral("lblPhone"), header);
    lblSSN = valueLabel(QStringLiteral("lblSSN"), header);

    g->addWidget(emplLabel, 0, 0);
    g->addWidget(cboEmplID, 0, 1);
    g->addWidget(lblName, 0, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Phone:"), header), 1, 0);
    g->addWidget(lblPhone, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("SSN:"), header), 1, 3, Qt::AlignRight);
    g->addWidget(lblSSN, 1, 4);
    // Any change of the dates re-reads the header and the grid at once.
    m_dates = addDateRow(this, g, QStringLiteral("&Date:"), viewkit::DateBoxMode::Disable, [this] { refreshView(); });

    // A choice from the list, or a completion of typed text.
    connect(cboEmplID, &QComboBox::currentIndexChanged, this, [this] {
        // Skipped while loading, so filling the picker does not run a query per item.
        if (!isLoading())
            refreshView();
    });
}

void EmployeeProductionView::fillCombos()
{
    db::Database *db = mainDatabase();
    // With no database the error is shown but the dates are still preset; a failed fill returns
    // before the dates are chosen.
    if (!db) {
        showErrorBox(databaseNotOpen());
    } else if (const Outcome filled = cboEmplID->fill(*db); !filled) {
        showErrorBox(filled);
        return;
    }
    m_dates->choose(shop::DatePreset::All);
}

QString EmployeeProductionView::emplId() const
{
    return cboEmplID->emplId();
}

shop::DateRange EmployeeProductionView::dateRange() const
{
    return m_dates->range();
}

void EmployeeProductionView::showEmployee()
{
    // Cleared first, so a missing database or employee card leaves the labels blank rather than
    // showing the previous employee.
    lblName->clear();
    lblPhone->clear();
    lblSSN->clear();
    db::Database *db = mainDatabase();
    if (!db)
        return;
    if (const auto card = cboEmplID->card(*db)) {
        lblName->setText(card->name);
        lblPhone->setText(card->phone);
        lblSSN->setText(card->ssn);
    }
}

void EmployeeProductionView::refreshView()
{
    try {
        showEmployee();
        QVariantList params;
        // gridSql fills params through the pointer, and they are bound to the placeholders of the
        // returned text by setQuery.
        const QString sql = EmplProdStore::gridSql(emplId(), dateRange(), &params);
        gridModel()->setQuery(sql, params);
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

Outcome EmployeeProductionView::attachTables(db::Database &result)
{
    // The report's query in the result database reads these two tables of the shared database.
    linkMainTables(result, {QStringLiteral("EMPL_SUMMARY"), QStringLiteral("EMPLOYEES")});
    return Outcome::done();
}

Outcome EmployeeProductionView::buildResult(db::Database &result, int &step)
{
    progressStep(step, QStringLiteral("Setting queries..."));
    EmplProdStore::defineReportQuery(result);
    return Outcome::done();
}

bool EmployeeProductionView::prepareReport(report::ReportRun &run)
{
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Employees"), QStringLiteral("Employee"),
                                             QStringLiteral("Employees"), cboEmplID->currentText(), QString());
    if (scope == viewkit::ScopeCancelled)
        return false;
    // The report reads the query of the view's own result database; the
    // shared database is only read.
    if (!apply())
        return false;
    // The result database goes first among the report's data files.
    run.dataFiles.insert(0, resultDbPath());
    run.connection = resultConnection();
    run.reportName = QStringLiteral("EmplProd.rpt");
    run.windowTitle = QStringLiteral("Employee Production Hours Report");

    const shop::DateRange range = dateRange();
    QStringList selection;
    // With the selected scope and a date range the formula reads "{EmplProd.EMPLNO} = <quoted id>
    // And <date part>"; with all employees and no date part it is empty and nothing is filtered.
    if (scope == viewkit::ScopeSelected)
        selection << QStringLiteral("{EmplProd.EMPLNO} = ") + report::formulaQuote(emplId());
    const QString dates = shop::dateRangeFormula(QStringLiteral("{EmplProd.DATE}"), range);
    if (!dates.isEmpty())
        selection << dates;
    run.selectionFormula = selection.join(QStringLiteral(" And "));
    // The DateRange caption is set only for a limited range.
    if (!range.isAll())
        run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), QStringLiteral("Date Range: ") + dateRangeWords(range)};
    run.sortFields << QStringLiteral("+{EmplProd.DATE}");
    return true;
}

} // namespace dk::productivity
