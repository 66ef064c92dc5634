/*
 * Shared base for the job cost and job status views. The constructor loads the job toolbar, puts a
 * JobHeaderPanel in the header panel, and wires the job box and the client lookup key to showJob.
 * A refresh reads the job list under Loading so the refill cannot fire showJob, then calls showJob
 * once. buildReportData runs the subclass's apply with m_busy set and hands the result database to
 * the report run.
 */
#include "JobReportView.h"
#include "JobHeaderPanel.h"
#include "JobByClient.h"

#include "viewkit/JobPicker.h"

#include "platform/db/Database.h"

#include <QLineEdit>

namespace dk::cost {

JobReportView::JobReportView(const QString &name, const QString &title, const QString &stockSeparator, QWidget *parent)
    : ReportView(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setHelpContextId(27);
    loadToolbar(QStringLiteral("JobStatus.tb"));
    setDestinationPositions(0, 1);

    m_header = new JobHeaderPanel(headerPanel(), stockSeparator);
    cboJob2 = m_header->picker();
    // Picks made while the view is loading are ignored, so a refill shows the job once and not
    // once per change.
    connect(cboJob2, &viewkit::JobPicker::jobChosen, this, [this] {
        if (!isLoading())
            showJob();
    });
    addClientLookupKey(this, [this] { lookUpClient(); });
}

QString JobReportView::job() const
{
    return cboJob2->job();
}

void JobReportView::fillJobs()
{
    try {
        m_header->fillJobs(mainDatabase());
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void JobReportView::putFirstJob()
{
    // An empty list puts in "", which the box shows as blank text.
    cboJob2->putJob(cboJob2->count() > 0 ? cboJob2->itemText(0) : QString());
}

void JobReportView::afterHosted()
{
    focusJob();
}

void JobReportView::focusJob()
{
    cboJob2->setFocus();
    cboJob2->lineEdit()->selectAll();
}

void JobReportView::refreshOpenView()
{
    // The list and the job shown are read again; a number being typed in
    // the box stays as it is.
    {
        Loading loading(this);
        // Loading ends when the inner scope closes, before showJob runs, so showJob is not blocked
        // by it.
        fillJobs();
    }
    showJob();
}

void JobReportView::lookUpClient()
{
    const QString chosen = lookUpJobByClient(this);
    if (chosen.isEmpty())
        return;
    cboJob2->putJob(chosen);
    focusJob();
}

bool JobReportView::settleTyped()
{
    return cboJob2->settle();
}

void JobReportView::viewTool(const QString &name)
{
    if (name == QLatin1String("CLIENT"))
        lookUpClient();
}

bool JobReportView::buildReportData(report::ReportRun &run)
{
    m_busy = true;
    // m_busy is true only while apply runs.
    const bool built = apply();
    m_busy = false;
    if (!built) {
        // The file of a failed preparation goes; the next report makes a new one.
        discardResultDatabase();
        return false;
    }
    // The same result database fills both data file slots, 0 and 1.
    run.dataFiles.insert(0, resultDbPath());
    run.dataFiles.insert(1, resultDbPath());
    run.connection = resultConnection();
    return true;
}

} // namespace dk::cost
