#pragma once

#include "ShiftStore.h"

#include "viewkit/DateRange.h"
#include "viewkit/ReportView.h"

class QLabel;

namespace dk::shift {

class EmployeeHeader;
class RangeHeader;

// The summary shift: one employee's days over a date range, each with the
// hours available, charged, logged, attended and unattended, and the five
// totals of the days listed; printed as "Summary Shift Report"
// ("SumShift.rpt") for the employee or for all employees. Grid and report
// read the same rows, built in the view's result database from the main
// tables at every Apply.
class frmSumShift : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit frmSumShift(QWidget *parent = nullptr);

    // Shows the picked employee over the range in the date boxes.
    void RefreshView();
    // The five totals of the rows the grid holds.
    void CalcTotals();
    void refreshOpenView() override;

    EmployeeHeader *employee() const { return m_employee; }
    RangeHeader *range() const { return m_range; }
    QLabel *total(int i) const { return lblTotals[i]; }

protected:
    QString AttachTables(db::Database &result) override;
    QString BuildResult(db::Database &result, int &step) override;
    void BindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;

private:
    void buildHeader();
    void buildFooter();
    void FillCombos();

    EmployeeHeader *m_employee = nullptr;
    RangeHeader *m_range = nullptr;
    QLabel *lblTotals[5] = {};

    // What the last Apply used: the rows and the report texts follow it.
    QString m_appliedEmpl;
    viewkit::DateRange m_appliedRange;
};

} // namespace dk::shift
