#pragma once

#include "viewkit/JobPicker.h"
#include "viewkit/ReportView.h"

class QLabel;

namespace dk::cost {

// The activity booked against one job: its header (client, description,
// stock, quantity, estimate, dates) and every line of JOB for it. The job is
// typed into the picker (Enter; a job not on file is said so and the shown
// job comes back), chosen from its list, or found by client
// (CLIENT tool). Prints the activity of that job or of all jobs as the "Job
// Activity Report" ("JobActivity.rpt") from a query in the view's own
// temporary database; the shared database is only read.
class JobActivityView : public viewkit::ReportView {
    Q_OBJECT
public:
    explicit JobActivityView(QWidget *parent = nullptr);

    viewkit::JobPicker *picker() const { return cboJob2; }
    // The job whose header and lines show.
    QString shownJob() const { return m_shownJob; }
    // Shows the job (its header, or empty labels when it is not on file, and
    // its lines).
    void refreshView(const QString &job);

    void afterHosted() override;
    void refreshOpenView() override;

    QLabel *lblJobDesc = nullptr, *lblClient = nullptr, *lblStock = nullptr, *lblQty = nullptr, *lblEstCost = nullptr,
           *lblDate = nullptr, *lblProof = nullptr, *lblDue = nullptr;

protected:
    bool prepareReport(report::ReportRun &run) override;
    // The view's result database: links to JOB and JOBLOG, and the report's
    // query "JobActivity", created or rewritten at each print.
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;
    void viewTool(const QString &name) override;
    // The job typed into the box is taken as Enter takes it.
    bool settleTyped() override;

private:
    void buildHeader();
    // The job list read again from the register (emptied first); a failure is shown.
    void readJobList();
    void fillJobs();
    void showHeader(const QString &job);

    viewkit::JobPicker *cboJob2 = nullptr;
    QString m_shownJob;
};

} // namespace dk::cost
