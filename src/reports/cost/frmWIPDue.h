#pragma once

#include "WipCriteria.h"

#include "viewkit/ReportView.h"

namespace dk::cost {

class WipSelectionPanel;

// The overdue work in process: open jobs due today or earlier that have been
// worked on, with their actual start, days late, and where and by whom they
// were last worked on. Built in the view's result database at each Apply
// from the selection panel's choices; prints as "Work In Process - Overdue"
// ("WIPDue.rpt").
class frmWIPDue : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit frmWIPDue(QWidget *parent = nullptr);

    WipSelectionPanel *selectionPanel() const { return m_panel; }
    // The choices of the last successful Apply (what the grid and the
    // report show).
    const WipCriteria &appliedCriteria() const { return mApplied; }

protected:
    QString AttachTables(db::Database &result) override;
    QString BuildResult(db::Database &result, int &step) override;
    void BindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;

private:
    WipSelectionPanel *m_panel;
    WipCriteria mBuilding;
    WipCriteria mApplied;
};

} // namespace dk::cost
