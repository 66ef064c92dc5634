#pragma once

#include "EmployeeReportView.h"
#include "shop/shift/ShiftStore.h"

#include "shop/DateRange.h"

class QLabel;

namespace dk::viewkit { class DateRangeRow; }

namespace dk::shift {


// The time clock: one employee's attendance day by day over a date range,
// the hours attended (first start to last stop) and payable (less lunch)
// with their two totals; printed as "Employee Time Clock" ("TimeClock.rpt")
// with regular time and overtime, for the employee or for all employees.
class TimeClockView : public EmployeeReportView {
    Q_OBJECT
public:
    explicit TimeClockView(QWidget *parent = nullptr);

    void showTotals();

    viewkit::DateRangeRow *range() const { return m_range; }
    QLabel *total(int i) const { return lblTotals[i]; }

protected:
    void fillCriteria() override;
    void takeCriteria() override;
    void showEmployee(db::Database &main) override;
    void showFigures() override { showTotals(); }
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;
    void bindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;

private:
    void buildHeader();

    viewkit::DateRangeRow *m_range = nullptr;
    QLabel *lblPhone = nullptr;
    QLabel *lblSSN = nullptr;
    QLabel *lblTotals[2] = {nullptr, nullptr};
    shop::DateRange m_appliedRange;
};

} // namespace dk::shift
