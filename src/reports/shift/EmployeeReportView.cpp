/*
 * Shared base for one-employee report screens. The constructor builds the toolbar, the result file
 * and header row 0; a subclass then calls finishSetup at the end of its own constructor.
 * refreshView runs in a fixed order: record the employee, take the criteria, show the name and the
 * subclass's labels, then build the rows with apply. After that, showFigures runs only if the
 * build succeeded.
 */
#include "EmployeeReportView.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "viewkit/EmployeePicker.h"
#include "viewkit/ReportGrid.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace dk::shift {

EmployeeReportView::EmployeeReportView(const QString &name, const QString &title, const QString &layout,
                                       const QString &resultFailure, QWidget *parent)
    : ReportView(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setHelpContextId(27);
    loadToolbar(layout);
    setDestinationPositions(0, 1);
    useResultDatabase(resultFailure, 2);
    m_headerGrid = new QGridLayout(headerPanel());
    m_headerGrid->setContentsMargins(10, 8, 10, 8);
    m_headerGrid->setHorizontalSpacing(8);
    // Row 0: the caption, the employee picker and the picked employee's name.
    m_employee = new viewkit::EmployeePicker(headerPanel());
    m_employee->setMinimumWidth(80);
    m_employee->setMaximumWidth(110);
    auto *caption = new QLabel(QStringLiteral("&Empl ID:"), headerPanel());
    caption->setBuddy(m_employee);
    m_name = new QLabel(headerPanel());
    m_name->setObjectName(QStringLiteral("lblName"));
    m_name->setMinimumWidth(120);
    m_headerGrid->addWidget(caption, 0, 0);
    m_headerGrid->addWidget(m_employee, 0, 1);
    m_headerGrid->addWidget(m_name, 0, 2, 1, 2);
    // Going through criteriaChanged means a pick made while the view is loading does not refresh
    // it.
    connect(m_employee, &viewkit::EmployeePicker::picked, this, &EmployeeReportView::criteriaChanged);
}

void EmployeeReportView::finishSetup(const QList<viewkit::GridColumn> &columns)
{
    grid()->gridModel()->setColumns(columns);
    // The grid asks for the result connection each time it reads, through the lambda, rather than
    // holding one connection.
    grid()->gridModel()->setSource([this] { return resultConnection(); });
    grid()->applyColumnWidths();

    // Lists are filled while Loading is held, so no refresh starts in the middle of filling.
    // Exactly one explicit refresh follows, even when filling failed or no database is open.
    Loading loading(this);
    if (db::Database *db = mainDatabase()) {
        const Outcome filled = m_employee->fill(*db);
        if (!filled)
            showErrorBox(filled);
        else
            fillCriteria();
    }
    refreshView();
}

void EmployeeReportView::criteriaChanged()
{
    if (!isLoading())
        refreshView();
}

void EmployeeReportView::refreshView()
{
    // The employee is recorded before anything can fail, so appliedEmployee names the latest
    // attempt.
    m_appliedEmpl = m_employee->emplId();
    takeCriteria();
    if (db::Database *db = mainDatabase()) {
        try {
            const auto card = m_employee->card(*db);
            m_name->setText(card ? card->name : QString());
            showEmployee(*db);
        } catch (const db::DbError &e) {
            showErrorBox(e.text());
            // On a database error the view returns before apply, so the grid and figures keep the
            // last successful build.
            return;
        }
    }
    if (apply())
        showFigures();
}

// The criteria are not taken again here and the name is not re-read. The rows are rebuilt with
// what the last refreshView took.
void EmployeeReportView::refreshOpenView()
{
    // Other stations' bookings reach the rows only through a new build.
    if (apply())
        showFigures();
}

qint64 EmployeeReportView::columnTotal(const QString &field) const
{
    const viewkit::QueryGridModel *model = gridModel();
    qint64 sum = 0;
    // The sum covers only the rows the grid model holds now, which are those of the last build.
    for (int row = 0; row < model->rowCount(); ++row)
        sum += db::readLong(model->value(row, field));
    return sum;
}

} // namespace dk::shift
