#pragma once

#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportView.h"

#include <QList>
#include <QString>
#include <QVariantList>

class QGridLayout;
class QLabel;

namespace dk::viewkit { class EmployeePicker; }

namespace dk::shift {

// What the summary shift, shift and time clock screens share: a report view
// over one employee, whose header starts with the employee picker, whose rows
// are built into the view's result file at every refresh from the main
// tables (so that grid and report read the same rows), and whose figures
// are recomputed after every refresh, the shell's included.
class EmployeeReportView : public viewkit::ReportView {
    Q_OBJECT
public:
    // Shows the picked employee with the view's current criteria.
    void refreshView();
    void refreshOpenView() override;

    viewkit::EmployeePicker *employee() const { return m_employee; }
    // The picked employee's name, as the last refresh showed it.
    QLabel *employeeName() const { return m_name; }

protected:
    // Help context 27, the toolbar layout, Preview and Printer at 0 and 1, a
    // result file; the header's grid with the employee picker in row 0.
    EmployeeReportView(const QString &name, const QString &title, const QString &layout, const QString &resultFailure,
                       QWidget *parent);
    // The grid's columns; then, loading, the lists are filled and the view
    // shows its first employee. Called at the end of the view's constructor.
    void finishSetup(const QList<viewkit::GridColumn> &columns);

    QGridLayout *headerGrid() const { return m_headerGrid; }
    // A change of criteria: shows the view again unless it is loading.
    void criteriaChanged();

    // The view's own part of the lists (the picker is filled already).
    virtual void fillCriteria() {}
    // Takes the criteria from the boxes: the refresh and the report use
    // what was taken, not the live boxes.
    virtual void takeCriteria() {}
    // The employee's own labels beyond the name.
    virtual void showEmployee(db::Database &main) {}
    // The view's figures from the rows built.
    virtual void showFigures() = 0;

    // The employee of the last refresh.
    QString appliedEmployee() const { return m_appliedEmpl; }
    // The sum of a whole-number field over the rows the grid holds (Null adds nothing).
    qint64 columnTotal(const QString &field) const;

private:
    viewkit::EmployeePicker *m_employee = nullptr;
    QLabel *m_name = nullptr;
    QGridLayout *m_headerGrid = nullptr;
    QString m_appliedEmpl;
};

} // namespace dk::shift
