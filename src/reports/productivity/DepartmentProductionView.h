#pragma once

#include "shop/productivity/ProductionStore.h"

#include "shop/DateRange.h"
#include "viewkit/ReportView.h"

class QComboBox;
class QLabel;

namespace dk::viewkit { class DateRangeRow; }

namespace dk::productivity {

// Departmental production: for a date range, the hours logged on each
// department (or on one operation) against the hours it had available, and
// under each, the employees who logged them with their chargeable share.
// The figures go into the work table "Production" of the view's result
// database, which the grid shows and "Production.rpt" prints.
class DepartmentProductionView : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit DepartmentProductionView(QWidget *parent = nullptr);

    ProductionChoice choice() const;
    void refreshView();

protected:
    bool prepareReport(report::ReportRun &run) override;
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;
    void bindResult(db::Database &result) override;

private:
    void buildHeader();
    void fillCombos(bool forOperations);
    void setDeptLabel();
    void setOpnLabel();
    void resetOperations();
    QString criteriaText(const ProductionChoice &c) const;

    QComboBox *cboDept = nullptr;
    QComboBox *cboOpn = nullptr;
    QLabel *lblDept = nullptr;
    QLabel *lblOpn = nullptr;
    viewkit::DateRangeRow *m_dates = nullptr;
    // What the figures shown were chosen by.
    shop::DateRange m_shownSpan;
    QString m_shownCriteria;
};

} // namespace dk::productivity
