#pragma once

#include "ShiftStore.h"

#include "viewkit/DateRange.h"
#include "viewkit/ReportView.h"

class QLabel;

namespace dk::shift {

class EmployeeHeader;
class RangeHeader;

// The time clock: one employee's attendance day by day over a date range,
// the hours attended (first start to last stop) and payable (less lunch)
// with their two totals; printed as "Employee Time Clock" ("TimeClock.rpt")
// with regular time and overtime, for the employee or for all employees.
class frmTimeClock : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit frmTimeClock(QWidget *parent = nullptr);

    void RefreshView();
    void ShowTotals();
    // The shell's refresh of open views: rebuilt from the bookings, totals
    // recomputed with the rows.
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
    void FillCombos();

    EmployeeHeader *m_employee = nullptr;
    RangeHeader *m_range = nullptr;
    QLabel *lblPhone = nullptr;
    QLabel *lblSSN = nullptr;
    QLabel *lblTotals[2] = {nullptr, nullptr};

    QString m_appliedEmpl;
    viewkit::DateRange m_appliedRange;
};

} // namespace dk::shift
