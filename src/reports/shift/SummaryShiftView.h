#pragma once

#include "EmployeeReportView.h"
#include "shop/shift/ShiftStore.h"

#include "shop/DateRange.h"

class QLabel;

namespace dk::viewkit { class DateRangeRow; }

namespace dk::shift {


// The summary shift: one employee's days over a date range, each with the
// hours available, charged, logged, attended and unattended, and the five
// totals of the days listed; printed as "Summary Shift Report"
// ("SumShift.rpt") for the employee or for all employees.
class SummaryShiftView : public EmployeeReportView {
    Q_OBJECT
public:
    explicit SummaryShiftView(QWidget *parent = nullptr);

    // The five totals of the rows the grid holds.
    void calcTotals();

    viewkit::DateRangeRow *range() const { return m_range; }
    QLabel *total(int i) const { return lblTotals[i]; }

protected:
    void fillCriteria() override;
    void takeCriteria() override;
    void showFigures() override { calcTotals(); }
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;
    void bindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;

private:
    void buildFooter();

    viewkit::DateRangeRow *m_range = nullptr;
    QLabel *lblTotals[5] = {};
    shop::DateRange m_appliedRange;
};

} // namespace dk::shift
