#pragma once

#include "JobReportView.h"
#include "shop/cost/JobStatusStore.h"

#include <QList>
#include <functional>

class QLabel;

namespace dk::report { class ReportControl; }
namespace dk::viewkit { class NavigationBar; }

namespace dk::cost {

// Opens the job status report selection dialog for the view (RUN): the
// view's connection, the view, whether PREVIEW is on, and the view's report
// control (its printer set-up). Tests install their own.
using StatusSelectionOpener = std::function<void(db::Database &db, QWidget *parent, bool preview,
                                                 report::ReportControl *printer)>;
void installStatusSelectionOpener(StatusSelectionOpener opener);

// Where a job stands now: its register data, its latest labour entry
// ("Completed", with a bar to step back through the earlier ones) and the
// operation open for it on the shop-floor terminals ("In-Process"). F5
// prints the job status location report of every open job
// ("JobStatus.rpt"); RUN opens the job status report selection dialog.
class JobStatusView : public JobReportView {
    Q_OBJECT
public:
    explicit JobStatusView(QWidget *parent = nullptr);

    // Re-reads header, "Completed" and "In-Process" for the job box.
    void findInJob();
    // The six "In-Process" and "Completed" values, top to bottom.
    QStringList inProcess() const;
    QStringList completed() const;
    // The entry "Completed" shows, from 0 (oldest); -1 when none.
    int completedIndex() const { return m_entry; }
    void stepCompleted(int delta);

protected:
    bool prepareReport(report::ReportRun &run) override;
    void showJob() override { findInJob(); }
    void runTool() override;
    Outcome attachTables(db::Database &result) override;
    Outcome buildResult(db::Database &result, int &step) override;

private:
    void buildForm();
    void showCompleted();

    QList<LabourEntry> m_entries;
    int m_entry = -1;
    QLabel *m_in[6] = {};
    QLabel *m_done[6] = {};
    viewkit::NavigationBar *m_nav = nullptr;
};

} // namespace dk::cost
