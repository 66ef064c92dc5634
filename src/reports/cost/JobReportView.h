#pragma once

#include "viewkit/ReportView.h"

#include <QString>

namespace dk::viewkit { class JobPicker; }

namespace dk::cost {

class JobHeaderPanel;

// What the job cost and job status views share: the toolbar layout
// "JobStatus.tb", and the job header with its job box over the view's own
// face. A job chosen in the box (unless the view is loading), a job found by
// client (CLIENT) and the shell's refresh all end in showJob, the view's
// re-read of the job in the box. Both print from a result database.
class JobReportView : public viewkit::ReportView {
    Q_OBJECT
public:
    QString job() const;

    // The job box takes the focus with its text selected.
    void afterHosted() override;
    // The job list is read again; the job shown stays, is put back in the box
    // (keys typed without Enter are dropped) and is shown again.
    void refreshOpenView() override;

protected:
    // Help context 27, the toolbar layout with Preview and Printer at 0 and
    // 1, and the job header (see JobHeaderPanel) in the header panel.
    JobReportView(const QString &name, const QString &title, const QString &stockSeparator, QWidget *parent);

    // Re-reads everything the view shows for the job in the box.
    virtual void showJob() = 0;
    void viewTool(const QString &name) override;
    // The job typed into the box is taken as Enter takes it.
    bool settleTyped() override;

    // Fills the job list from the register (the box keeps its text); a
    // failure is shown.
    void fillJobs();
    // Puts the first job of the list in the box ("" when the list is empty).
    void putFirstJob();
    // The client lookup: the job chosen goes into the box, which takes the
    // focus; nothing changes when none was chosen.
    void lookUpClient();
    // Builds the result database (the view is busy meanwhile) and gives it to
    // the run as its data files 0 and 1; false, with the file of the failed
    // build deleted, when the build failed.
    bool buildReportData(report::ReportRun &run);

    JobHeaderPanel *m_header;
    viewkit::JobPicker *cboJob2;
    bool m_busy = false;

private:
    void focusJob();
};

} // namespace dk::cost
