#pragma once

#include "WipReportView.h"

namespace dk::cost {

// The overdue work in process: open jobs due today or earlier that have been
// worked on, with their actual start, days late, and where and by whom they
// were last worked on. Built in the view's result database at each Apply
// from the selection panel's choices; prints as "Work In Process - Overdue"
// ("WIPDue.rpt").
class WipOverdueView : public WipReportView {
    Q_OBJECT
public:
    explicit WipOverdueView(QWidget *parent = nullptr);

protected:
    Outcome attachTables(db::Database &result) override;
    void buildTables(db::Database &main, db::Database &result, const WipCriteria &c,
                     const std::function<void(const QString &)> &step) override;
    void bindResult(db::Database &result) override;
    bool prepareReport(report::ReportRun &run) override;
};

} // namespace dk::cost
