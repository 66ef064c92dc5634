#pragma once

#include "WipCriteria.h"

#include "viewkit/ReportView.h"

class QTabWidget;
class QToolButton;

namespace dk::viewkit { class ReportGrid; }

namespace dk::cost {

class WipSelectionPanel;

// The work-in-process cost: per job the material and labour cost, their
// retail values and the totals (tab "Summary"), and per job the labour of
// each department and the material of each stock item with its category
// (tab "Detailed"). Built in the view's result database at each Apply from
// the cost module; prints as the summary ("WIPDravickSummary.rpt") or, while
// the details are shown, the detailed report ("WIPDravickDetail.rpt").
class frmWIPDravick : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit frmWIPDravick(QWidget *parent = nullptr);

    WipSelectionPanel *selectionPanel() const { return m_panel; }
    const WipCriteria &appliedCriteria() const { return mApplied; }
    viewkit::ReportGrid *detailGrid() const { return grdDetailed; }
    QTabWidget *tabs() const { return tabView; }
    // The details toggle: down shows the detailed tab and chooses its report.
    QToolButton *detailsToggle() const { return btnDetails; }
    void showDetails(bool down);

    void refreshOpenView() override;

protected:
    QString AttachTables(db::Database &result) override;
    QString BuildResult(db::Database &result, int &step) override;
    void BindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;

private:
    WipSelectionPanel *m_panel;
    QTabWidget *tabView;
    viewkit::ReportGrid *grdDetailed;
    QToolButton *btnDetails;
    WipCriteria mBuilding;
    WipCriteria mApplied;
};

} // namespace dk::cost
