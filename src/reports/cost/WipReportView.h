#pragma once

#include "shop/cost/WipCriteria.h"

#include "viewkit/ReportView.h"

#include <QString>
#include <functional>

namespace dk::cost {

class WipSelectionPanel;

// What the work-in-process views share: the toolbar layout "WIPList.tb"
// with the face tools, the selection panel in the header, and a result
// database built at each Apply from the panel's choices. The choices of the
// build become the applied ones once the build has succeeded.
class WipReportView : public viewkit::ReportView {
    Q_OBJECT
public:
    WipSelectionPanel *selectionPanel() const { return m_panel; }
    // The choices of the last successful Apply (what the grid and the
    // report show).
    const WipCriteria &appliedCriteria() const { return m_applied; }

protected:
    // Help context 27, Preview and Printer at 0 and 1, the face tools, and
    // the selection panel (its Apply builds the result).
    WipReportView(const QString &name, const QString &title, QWidget *parent);
    // The end of the view's load: the database is tried once and the first
    // result built with the panel's defaults.
    void firstApply();

    // Refills the view's work tables from the main database for the
    // choices, calling step with each stage's status text.
    virtual void buildTables(db::Database &main, db::Database &result, const WipCriteria &c,
                             const std::function<void(const QString &)> &step) = 0;
    Outcome buildResult(db::Database &result, int &step) final;
    // Takes the built choices as the applied ones and puts the main grid on
    // the result; a view binds its queries after this.
    void bindResult(db::Database &result) override;

private:
    WipSelectionPanel *m_panel;
    WipCriteria m_building;
    WipCriteria m_applied;
};

} // namespace dk::cost
