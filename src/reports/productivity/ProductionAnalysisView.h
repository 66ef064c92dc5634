#pragma once

#include "viewkit/ReportView.h"

#include <QStringList>

class QListWidget;
class QRadioButton;
class QTabWidget;

namespace dk::viewkit { class ReportGrid; }

namespace dk::productivity {

// Production analysis: for the employees or the departments ("equipment")
// ticked, one row per operation with the month-to-date and year-to-date
// quantity, hours, quantity per hour and hours per unit against the
// standard rate, and the variance from it. The rows go into the work tables
// of the view's result database, which both grids show and the reports
// "EmplProdAnalysis.rpt" and "EquipProdAnalysis.rpt" print.
class ProductionAnalysisView : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit ProductionAnalysisView(QWidget *parent = nullptr);

    // The ids of the ticked entries of list 0 (employees) or 1 (departments),
    // each the leading number of its entry written with two digits.
    QStringList getIDList(int list) const;
    // Apply: takes the ticks and reads the figures to this moment.
    void refreshView();
    bool employeesChosen() const;
    viewkit::ReportGrid *equipmentGrid() const { return grdView2; }

protected:
    bool prepareReport(report::ReportRun &run) override;
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;
    void bindResult(db::Database &result) override;

private:
    void buildHeader();
    void fillLists();
    void chooseType(int index);

    QListWidget *lstSel[2] = {nullptr, nullptr};
    QRadioButton *optType[2] = {nullptr, nullptr};
    QTabWidget *tabView = nullptr;
    viewkit::ReportGrid *grdView2 = nullptr;
    QStringList m_emplIDs, m_deptIDs;
};

} // namespace dk::productivity
