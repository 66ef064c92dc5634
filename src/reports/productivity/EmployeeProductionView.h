#pragma once

#include "shop/DateRange.h"
#include "viewkit/ReportView.h"

class QLabel;

namespace dk::viewkit {
class DateRangeRow;
class EmployeePicker;
} // namespace dk::viewkit

namespace dk::productivity {

// Employee production hours: for one employee and a date range, the minutes
// worked on each day, as hours and as a running total, from EMPL_SUMMARY;
// printed for the employee or for everybody as "EmplProd.rpt".
class EmployeeProductionView : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit EmployeeProductionView(QWidget *parent = nullptr);

    // Re-reads the header and the grid for the employee and the dates shown.
    void refreshView();
    shop::DateRange dateRange() const;
    QString emplId() const;

protected:
    bool prepareReport(report::ReportRun &run) override;
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;

private:
    void buildHeader();
    void fillCombos();
    void showEmployee();

    viewkit::EmployeePicker *cboEmplID = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblPhone = nullptr;
    QLabel *lblSSN = nullptr;
    viewkit::DateRangeRow *m_dates = nullptr;
};

} // namespace dk::productivity
