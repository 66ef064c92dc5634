#pragma once

#include "WipReportView.h"

class QTabWidget;
class QToolButton;

namespace dk::viewkit { class ReportGrid; }

namespace dk::cost {

// The work-in-process cost: per job the material and labour cost, their
// retail values and the totals (tab "Summary"), and per job the labour of
// each department and the material of each stock item with its category
// (tab "Detailed"). Built in the view's result database at each Apply from
// the cost module; prints as the summary ("WIPDravickSummary.rpt") or, while
// the details are shown, the detailed report ("WIPDravickDetail.rpt").
class WipCostView : public WipReportView {
    Q_OBJECT
public:
    explicit WipCostView(QWidget *parent = nullptr);

    viewkit::ReportGrid *detailGrid() const { return grdDetailed; }
    QTabWidget *tabs() const { return tabView; }
    // The details toggle: down shows the detailed tab and chooses its report.
    QToolButton *detailsToggle() const { return btnDetails; }
    void showDetails(bool down);

    void refreshOpenView() override;

protected:
    Outcome attachTables(db::Database &result) override;
    void buildTables(db::Database &main, db::Database &result, const WipCriteria &c,
                     const std::function<void(const QString &)> &step) override;
    void bindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;

private:
    QTabWidget *tabView;
    viewkit::ReportGrid *grdDetailed;
    QToolButton *btnDetails;
};

} // namespace dk::cost
