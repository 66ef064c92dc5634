/*
 * Builds and shows the summary shift report on the ReportView base: an employee picker and date
 * range in the header, per-day rows in the grid, five totals in a footer. RefreshView copies the
 * picked employee and range into m_appliedEmpl and m_appliedRange, then calls Apply, and
 * CalcTotals runs only when Apply succeeds. AttachTables creates SUMSHIFT in the result database,
 * BuildResult refills it with every employee's days inside one transaction, BindResult lists only
 * the applied employee, and prepareReport prints from the same table and applied values.
 */
#include "frmSumShift.h"

#include "EmployeeHeader.h"
#include "RangeHeader.h"
#include "ShiftClock.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace dk::shift {

namespace {

// Five minute columns are shown per day; EMPLID, NAME, TIMEIN and TIMEOUT are stored in SUMSHIFT
// but not listed.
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

// Caption i names the total of kTotalFields[i]; buildFooter and CalcTotals index both arrays
// together, so they must keep the same order and five entries.
const char *const kTotalCaptions[5] = {"Total Available:", "Total Charged:", "Total Logged:", "Total Attended:",
                                       "Total Unattended:"};
const char *const kTotalFields[5] = {"AVAIL", "CHG", "LOGGED", "ATTEND", "UNATTEND"};

} // namespace

frmSumShift::frmSumShift(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmSumShift"));
    setWindowTitle(QStringLiteral("Summary Shift Report"));
    setHelpContextId(27);
    loadToolbar(QStringLiteral("SumShift.tb"));
    setDestinationPositions(0, 1);
    useResultDatabase(QStringLiteral("Could not create temporary data file for Summary Shift Report."), 2);
    buildHeader();
    buildFooter();

    // Passing a lambda makes the model fetch resultConnection() when it calls the source, not once
    // here.
    grid()->gridModel()->setColumns(summaryColumns());
    grid()->gridModel()->setSource([this] { return resultConnection(); });
    grid()->applyColumnWidths();

    // While loading lasts, the picked and changed handlers skip their refresh, so filling the
    // pickers and choosing Today build nothing; the one explicit RefreshView builds once.
    Loading loading(this);
    FillCombos();
    RefreshView();
}

void frmSumShift::buildHeader()
{
    QFrame *header = headerPanel();
    auto *g = new QGridLayout(header);
    g->setContentsMargins(10, 8, 10, 8);
    g->setHorizontalSpacing(8);
    m_employee = new EmployeeHeader(header, g, 0);
    connect(m_employee, &EmployeeHeader::picked, this, [this] {
        if (!isLoading())
            RefreshView();
    });

    m_range = new RangeHeader(header, g, 1);
    g->setColumnStretch(3, 1);
    connect(m_range, &RangeHeader::changed, this, [this] {
        if (!isLoading())
            RefreshView();
    });
}

void frmSumShift::buildFooter()
{
    auto *footer = new QFrame(formPanel());
    footer->setObjectName(QStringLiteral("pnlFooter"));
    auto *g = new QGridLayout(footer);
    g->setContentsMargins(10, 4, 10, 6);
    g->setHorizontalSpacing(10);
    for (int i = 0; i < 5; ++i) {
        lblTotals[i] = new QLabel(footer);
        lblTotals[i]->setObjectName(QStringLiteral("lblTotals%1").arg(i));
        // Totals 0 to 2 fill rows 0 to 2 of columns 0 and 1; total 3 goes to row 0 and total 4 to
        // row 1 of columns 2 and 3.
        const int column = i < 3 ? 0 : 2;
        const int row = i < 3 ? i : i - 3;
        g->addWidget(new QLabel(QString::fromLatin1(kTotalCaptions[i]), footer), row, column);
        g->addWidget(lblTotals[i], row, column + 1);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    formLayout()->addWidget(footer);
}

void frmSumShift::FillCombos()
{
    db::Database *db = mainDatabase();
    // Without a main database the pickers stay empty and no range is chosen.
    if (!db)
        return;
    // A fill error shows a box and returns before the range is chosen.
    const QString error = m_employee->fill(*db);
    if (!error.isEmpty()) {
        showErrorBox(error);
        return;
    }
    m_range->choose(viewkit::DatePreset::Today);
}

void frmSumShift::RefreshView()
{
    // Copied before Apply so the build, the grid filter, the totals and a later print all use the
    // same employee and range.
    m_appliedEmpl = m_employee->emplId();
    m_appliedRange = m_range->range();
    if (db::Database *db = mainDatabase()) {
        // If the name lookup throws, the error is shown and Apply is skipped, leaving the previous
        // rows and totals in place.
        try {
            m_employee->showName(*db);
        } catch (const db::DbError &e) {
            showErrorBox(e.text());
            return;
        }
    }
    // Totals are recomputed only after a successful Apply; a failed one leaves the labels as they
    // were.
    if (Apply())
        CalcTotals();
}

void frmSumShift::refreshOpenView()
{
    // Other stations' bookings reach the rows only through a new build.
    if (Apply())
        CalcTotals();
}

QString frmSumShift::AttachTables(db::Database &result)
{
    // Plain CREATE: this must run on a result database that has no SUMSHIFT table yet.
    result.exec(QStringLiteral("CREATE TABLE SUMSHIFT (\"DATE\" TEXT, EMPLID TEXT, NAME TEXT, AVAIL INTEGER, CHG INTEGER, "
                               "LOGGED INTEGER, TIMEIN TEXT, TIMEOUT TEXT, ATTEND INTEGER, UNATTEND INTEGER)"));
    return {};
}

QString frmSumShift::BuildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    // The returned text is the build's error and nothing is written.
    if (!main)
        return QStringLiteral("Error 3024: The database is not open.");
    // A null first or last date is passed as nullopt, leaving that end of the range open for
    // summaryShift.
    progressStep(step, QStringLiteral("Summing shifts..."));
    // Every employee of the range: the report may print them all.
    const QList<SummaryRow> rows = summaryShift(*main, QString(),
                                                m_appliedRange.first.isNull() ? std::nullopt : std::optional(m_appliedRange.first),
                                                m_appliedRange.last.isNull() ? std::nullopt : std::optional(m_appliedRange.last));
    progressStep(step, QStringLiteral("Writing result file..."));
    // Clearing and refilling commit together; any throw rolls back and is rethrown, so a failed
    // build keeps the previous rows.
    result.begin();
    try {
        // Emptied first so a new build replaces the earlier rows instead of adding a second copy
        // of each day.
        result.exec(QStringLiteral("DELETE FROM SUMSHIFT"));
        auto insert = result.prepare(QStringLiteral("INSERT INTO SUMSHIFT (\"DATE\", EMPLID, NAME, AVAIL, CHG, LOGGED, TIMEIN, TIMEOUT, "
                                                    "ATTEND, UNATTEND) VALUES (?,?,?,?,?,?,?,?,?,?)"));
        // AVAIL is stored as NULL, not zero, when the row has no available hours; CalcTotals reads
        // that NULL through toLongLong as 0.
        for (const SummaryRow &r : rows)
            insert.exec({QVariant(r.date), r.emplId, r.name, r.availHours ? QVariant(r.availMinutes()) : QVariant(),
                         r.chargeableMinutes, r.loggedMinutes, clockText(r.timeIn), clockText(r.timeOut), r.attendedMinutes(),
                         r.unattendedMinutes()});
        result.commit();
    } catch (...) {
        result.rollback();
        throw;
    }
    return {};
}

void frmSumShift::BindResult(db::Database &)
{
    gridModel()->setQuery(QStringLiteral("SELECT * FROM SUMSHIFT WHERE EMPLID = ? ORDER BY \"DATE\""), {m_appliedEmpl});
}

void frmSumShift::CalcTotals()
{
    const viewkit::QueryGridModel *model = gridModel();
    // Each field is summed over the grid's rows, which BindResult limits to the applied employee:
    // AVAIL values 480, NULL and 450 sum to 930, which hoursText formats.
    for (int i = 0; i < 5; ++i) {
        qint64 sum = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            sum += model->value(row, QString::fromLatin1(kTotalFields[i])).toLongLong();
        lblTotals[i]->setText(hoursText(sum, 3));
    }
}

bool frmSumShift::prepareReport(report::ReportRun &run)
{
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Employee"), QStringLiteral("Employee"),
                                             QStringLiteral("Employees"), m_appliedEmpl);
    if (scope == viewkit::ScopeCancelled)
        return false;
    run.reportName = QStringLiteral("SumShift.rpt");
    run.windowTitle = QStringLiteral("Summary Shift Report");
    // The rows of the last Apply: the report prints what the grid was built from.
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{SummaryShift.EMPLID} = ") + report::formulaQuote(m_appliedEmpl);
    // The DateRange formula is a single "DateRange= " assignment whose quoted value is "Date
    // Range: " followed by the applied range's text.
    run.formulas << QStringLiteral("DateRange= ") + report::formulaQuote(QStringLiteral("Date Range: ")
                                                                          + viewkit::dateRangeText(m_appliedRange));
    return true;
}

} // namespace dk::shift
