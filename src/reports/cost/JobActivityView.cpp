/*
 * Shows one job's header labels and its lines of JOB, and prints the Job Activity Report for that
 * job or for every job. refreshView() is the single path that shows a job: it fills the labels,
 * re-queries the grid with the job bound, and records the job in m_shownJob, which
 * refreshOpenView() and prepareReport() reuse. Database errors are shown in a box rather than
 * passed on. attachTables() and buildResult() give the result database its links and its query,
 * and prepareReport() points the report run at that file.
 */
#include "JobActivityView.h"

#include "shop/cost/JobActivityStore.h"
#include "shop/cost/JobCostStore.h"
#include "JobHeaderGrid.h"
#include "JobByClient.h"
#include "WipViewSetup.h"

#include "platform/db/Database.h"
#include "platform/db/Values.h"
#include "platform/report/SelectionFormula.h"
#include "platform/report/ValueFormat.h"
#include "shop/DateRange.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace dk::cost {

namespace {

QList<viewkit::GridColumn> lineColumns()
{
    return {
        {QStringLiteral("Empl #"), QStringLiteral("EMPLID"), QString(), 60, {}},
        {QStringLiteral("Date"), QStringLiteral("DATE"), QStringLiteral("date"), 90, {}},
        {QStringLiteral("Start"), QStringLiteral("LOGINTIME"), QStringLiteral("time"), 70, {}},
        {QStringLiteral("Stop"), QStringLiteral("LOGOUTTIME"), QStringLiteral("time"), 70, {}},
        {QStringLiteral("Total"), QStringLiteral("ELAPSED"), QString(), 70, {}},
        {QStringLiteral("Op-Codes"), QStringLiteral("CODE"), QString(), 90, {}},
    };
}

// Header value labels carry an object name so they can be found by it, and are at least 70 pixels
// wide.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(70);
    l->setStyleSheet(QStringLiteral("color: #804000;"));
    return l;
}

} // namespace

JobActivityView::JobActivityView(QWidget *parent) : ReportView(parent)
{
    setObjectName(QStringLiteral("frmJobActivity"));
    setWindowTitle(QStringLiteral("Activity - Single Job"));
    setHelpContextId(27);
    // The layout is shared with the job status and job cost views (Preview
    // and Printer at 0 and 1); the posting tool of the job cost view has no
    // place here.
    loadToolbar(QStringLiteral("JobStatus.tb"));
    setDestinationPositions(0, 1);
    toolBar()->setToolVisible(QStringLiteral("POST"), false);
    useFaceTools(this, headerPanel());
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Activity Report."), 1);
    buildHeader();

    grid()->gridModel()->setColumns(lineColumns());
    // The source is a function that returns mainDatabase(), so the database is looked up each time
    // the model calls it rather than fixed now.
    grid()->gridModel()->setSource([] { return mainDatabase(); });
    grid()->applyColumnWidths();

    addClientLookupKey(this, [this] { viewTool(QStringLiteral("CLIENT")); });

    // The list is filled under Loading, and the jobChosen handler skips its refresh while
    // isLoading(), so the explicit refreshView() shows the first job once.
    Loading loading(this);
    fillJobs();
    refreshView(cboJob2->job());
}

void JobActivityView::buildHeader()
{
    QWidget *header = headerPanel();
    auto *g = new QGridLayout(header);
    g->setContentsMargins(10, 6, 10, 6);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);

    // The job box of the job views: Enter shows the typed job, or says it is
    // not on file and puts the shown job back; a job chosen from the list
    // shows at once.
    cboJob2 = new viewkit::JobPicker(header);
    cboJob2->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 40);
    connect(cboJob2, &viewkit::JobPicker::jobChosen, this, [this] {
        if (!isLoading())
            refreshView(cboJob2->job());
    });

    auto *jobLabel = new QLabel(QStringLiteral("&Job No:"), header);
    jobLabel->setBuddy(cboJob2);
    // layOutJobHeader makes the eight value labels with this view's look; here the quantity label
    // is named "Label1" and the description and stock rows span five columns.
    const JobHeaderLabels v =
        layOutJobHeader(g, jobLabel, cboJob2, {.valueLabel = valueLabel, .qtyName = QStringLiteral("Label1"), .wideSpan = 5});
    lblJobDesc = v.desc;
    lblClient = v.client;
    lblStock = v.stock;
    lblQty = v.qty;
    lblEstCost = v.est;
    lblDate = v.date;
    lblProof = v.proof;
    lblDue = v.due;
    g->setColumnStretch(1, 1);
    lblClient->setMinimumWidth(140);
}

void JobActivityView::readJobList()
{
    QStringList jobs;
    try {
        // Without an open main database the list stays empty, but setJobs still runs, so the
        // picker never keeps the jobs it had before.
        if (db::Database *db = mainDatabase())
            jobs = JobCostStore(*db).jobNumbers();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
    cboJob2->setJobs(jobs);
}

void JobActivityView::fillJobs()
{
    readJobList();
    // An empty list puts an empty job, which refreshView() then binds to the query and shows with
    // blank labels.
    cboJob2->putJob(cboJob2->count() > 0 ? cboJob2->itemText(0) : QString());
}

void JobActivityView::showHeader(const QString &job)
{
    // Every label is cleared first, so a missing database or a job not on file leaves the header
    // blank instead of showing the previous job.
    for (QLabel *l : {lblJobDesc, lblClient, lblStock, lblQty, lblEstCost, lblDate, lblProof, lblDue})
        l->clear();
    db::Database *db = mainDatabase();
    if (!db)
        return;
    const auto h = JobCostStore(*db).header(job);
    if (!h)
        return;
    lblJobDesc->setText(h->desc);
    lblClient->setText(h->acctName);
    lblStock->setText(h->stockId + QStringLiteral(" - ") + h->stockDesc);
    lblQty->setText(h->qty.isNull() ? QString() : QString::number(db::readLong(h->qty)));
    lblEstCost->setText(report::ValueFormat::parse(QStringLiteral("currency")).format(h->estCost));
    lblDate->setText(shop::dateText(h->start));
    lblProof->setText(shop::dateText(h->proof));
    lblDue->setText(shop::dateText(h->due));
}

void JobActivityView::refreshView(const QString &job)
{
    try {
        showHeader(job);
        // m_shownJob changes only after both the header and the query succeed; on a database error
        // it keeps the last job, although the labels may already be cleared.
        gridModel()->setQuery(JobActivityStore::linesSql(), {job});
        m_shownJob = job;
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void JobActivityView::afterHosted()
{
    cboJob2->setFocus();
    cboJob2->lineEdit()->selectAll();
}

void JobActivityView::refreshOpenView()
{
    // The list and the job shown are read again; a number being typed in
    // the box stays as it is.
    readJobList();
    // The recorded m_shownJob is shown again, not the box text, so an unentered number is neither
    // shown nor lost.
    refreshView(m_shownJob);
}

bool JobActivityView::settleTyped()
{
    return cboJob2->settle();
}

void JobActivityView::viewTool(const QString &name)
{
    if (name != QLatin1String("CLIENT"))
        return;
    // An empty answer keeps the current job; in either case focus goes back to the box with its
    // text selected.
    const QString job = lookUpJobByClient(this);
    if (!job.isEmpty())
        cboJob2->putJob(job);
    cboJob2->setFocus();
    cboJob2->lineEdit()->selectAll();
}

Outcome JobActivityView::attachTables(db::Database &result)
{
    linkMainTables(result, {QStringLiteral("JOB"), QStringLiteral("JOBLOG")});
    return Outcome::done();
}

Outcome JobActivityView::buildResult(db::Database &result, int &step)
{
    result.defineQuery(QStringLiteral("JobActivity"), JobActivityStore::activitySql());
    progressStep(step);
    return Outcome::done();
}

bool JobActivityView::prepareReport(report::ReportRun &run)
{
    // Keys typed since the last Enter count as Enter before the job is asked about.
    if (!cboJob2->settle())
        return false;
    // The shown job is offered as the choice; the answer decides below whether a selection formula
    // limits the report to m_shownJob.
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Job"), QStringLiteral("Job"), QStringLiteral("Jobs"), m_shownJob);
    if (scope == viewkit::ScopeCancelled)
        return false;
    if (!apply()) {
        // A half-made file is of no use to the next print.
        discardResultDatabase();
        return false;
    }
    // The result file goes first among the report's data files and its connection is handed over,
    // so the report's tables are read from it.
    run.reportName = QStringLiteral("JobActivity.rpt");
    run.windowTitle = QStringLiteral("Job Activity Report");
    run.dataFiles.insert(0, resultDbPath());
    run.connection = resultConnection();
    // When all jobs are chosen no formula is set, and every job's lines print.
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{JobLog.JOB} = ") + report::formulaQuote(m_shownJob);
    run.sortFields << QStringLiteral("+{JobActivity.DATE}") << QStringLiteral("+{JobActivity.START}")
                   << QStringLiteral("+{JobActivity.EMPLID}");
    return true;
}

} // namespace dk::cost
