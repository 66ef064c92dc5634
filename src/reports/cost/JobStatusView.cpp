/*
 * Shows where one job stands: its register row in a hidden grid, a header panel, one labour entry
 * under "Completed" with a bar to step through the others, and the operation open for it under
 * "In-Process". findInJob reloads all of this for the trimmed job box text. m_entries and m_entry
 * are the state that showCompleted draws and stepCompleted moves. RUN goes through an installable
 * opener and falls back to the selection dialog. F5 builds a location table of open jobs in a
 * temporary result database through attachTables and buildResult, and prepareReport then names
 * JobStatus.rpt.
 */
#include "JobStatusView.h"
#include "shop/cost/JobCostStore.h"
#include "JobHeaderPanel.h"
#include "JobStatusReportDialog.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "viewkit/NavigationBar.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk::cost {

namespace {

// A function-local static, built on first use; installStatusSelectionOpener replaces it, and
// runTool calls it whenever it is non-empty.
StatusSelectionOpener &selectionOpener()
{
    static StatusSelectionOpener opener;
    return opener;
}

// Fills the two time slots an open operation never has, and all six In-Process slots when no
// operation is open.
const QString kNone = QStringLiteral("---");

// Heading placed over the In-Process and Completed value columns.
QLabel *head(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background: rgb(0, 128, 128); color: white; font-weight: bold; "
                                    "text-decoration: underline; padding: 2px;"));
    return l;
}

// Value cell; its object name, e.g. "completed3", carries the row index, and its text can be
// selected with the mouse.
QLabel *value(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 64, 64);"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

void installStatusSelectionOpener(StatusSelectionOpener opener)
{
    selectionOpener() = std::move(opener);
}

JobStatusView::JobStatusView(QWidget *parent)
    : JobReportView(QStringLiteral("frmJobStatus"), QStringLiteral("Job Status/Location"), QStringLiteral("-"), parent)
{
    toolBar()->setToolVisible(QStringLiteral("POST"), false);
    // Run opens the report's dialog here; F5 prints the location report.
    if (QAction *run = toolBar()->tool(QStringLiteral("RUN")))
        run->setToolTip(QStringLiteral("Choose clients and dates for the Job Status/Location Report"));
    // The location report is built into a temporary result database, and this text is the failure
    // message given for it.
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Status Report."), 1);
    // What the location build returns ("No open jobs to view" too) ends
    // with a blank line and the support request on one line.
    setBuildFailureKind(viewkit::FailureKind::LocationBuild);
    // Must run before findInJob below, because showCompleted uses m_nav, which buildForm creates.
    buildForm();

    // The job list grid: the shown job's register row.
    grid()->gridModel()->setColumns({
        {QStringLiteral("Job Number"), QStringLiteral("JOB"), QString(), 80, {}},
        {QStringLiteral("Date"), QStringLiteral("STARTDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Proof"), QStringLiteral("PROOFDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Due"), QStringLiteral("DUEDATE"), QStringLiteral("date"), 80, {}},
        {QStringLiteral("Client"), QStringLiteral("ACCTNAME"), QString(), 150, {}},
        {QStringLiteral("Description"), QStringLiteral("DESC"), QString(), 260, {}},
        {QStringLiteral("Status"), QStringLiteral("STATUSTEXT"), QString(), 60, {}},
    });
    // The lambda reads mainDatabase when the query runs, so the grid follows whatever database is
    // open at that time.
    grid()->gridModel()->setSource([] { return mainDatabase(); });
    grid()->applyColumnWidths();
    grid()->hide();

    // The Loading object stays alive through all three calls below.
    Loading loading(this);
    // The job list is filled, its first job is put in the box, and only then is that job read.
    fillJobs();
    putFirstJob();
    findInJob();
}

void JobStatusView::buildForm()
{
    auto *form = new QFrame(formPanel());
    form->setObjectName(QStringLiteral("pnlStatus"));
    formLayout()->insertWidget(1, form, 1);
    setFaces(form, grid());
    auto *g = new QGridLayout(form);
    g->setContentsMargins(10, 8, 10, 8);
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(6);

    m_nav = new viewkit::NavigationBar(viewkit::NavigationBar::Kind::MovesOnly, form);
    m_nav->setObjectName(QStringLiteral("navCompleted"));
    connect(m_nav, &viewkit::NavigationBar::clicked, this, [this](int p) {
        // A step through the job's entries is a step on the job the box shows.
        if (!settleTyped())
            return;
        switch (p) {
        // First and Last pass the whole entry count, and stepCompleted clamps it: with 5 entries
        // at index 4, First gives 4-5=-1, which becomes 0.
        case viewkit::NavigationBar::First: stepCompleted(-int(m_entries.size())); break;
        case viewkit::NavigationBar::Previous: stepCompleted(-1); break;
        case viewkit::NavigationBar::Next: stepCompleted(1); break;
        case viewkit::NavigationBar::Last: stepCompleted(int(m_entries.size())); break;
        default: break;
        }
    });
    g->addWidget(m_nav, 0, 2, Qt::AlignLeft);
    g->addWidget(head(QStringLiteral("In-Process"), form), 1, 1);
    g->addWidget(head(QStringLiteral("Completed"), form), 1, 2);
    // The captions are in the same order as the six values that findInJob and showCompleted write.
    const char *rows[6] = {"Start Date:", "Start Time:", "End Time:", "Total Time:", "Department:", "Operation:"};
    for (int i = 0; i < 6; ++i) {
        auto *c = new QLabel(QString::fromLatin1(rows[i]), form);
        c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(c, i + 2, 0);
        m_in[i] = value(QStringLiteral("inProcess%1").arg(i), form);
        m_done[i] = value(QStringLiteral("completed%1").arg(i), form);
        g->addWidget(m_in[i], i + 2, 1);
        g->addWidget(m_done[i], i + 2, 2);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    // Value rows are 2 to 7; the empty row 8 takes the spare height so the rows stay at the top.
    g->setRowStretch(8, 1);
}

QStringList JobStatusView::inProcess() const
{
    QStringList out;
    for (QLabel *l : m_in)
        out << l->text();
    return out;
}

QStringList JobStatusView::completed() const
{
    QStringList out;
    for (QLabel *l : m_done)
        out << l->text();
    return out;
}

void JobStatusView::findInJob()
{
    db::Database *db = mainDatabase();
    if (!db)
        return;
    const QString j = job().trimmed();
    try {
        // An empty job box clears the header instead of looking it up; the queries below still run
        // with the empty id.
        m_header->show(j.isEmpty() ? std::nullopt : JobCostStore(*db).header(j));
        grid()->gridModel()->setQuery(JobStatusStore::registerRowSql(), {j});
        JobStatusStore store(*db);
        m_entries = store.labourEntries(j);
        // Starts at the last index, the newest entry; an empty list gives -1.
        m_entry = int(m_entries.size()) - 1;
        showCompleted();
        const auto open = store.openOperation(j);
        // Date and start time come from the open operation, end and total time stay "---", then
        // department and operation.
        const QStringList in = open ? QStringList{open->date, open->timeIn, kNone, kNone, open->dept, open->desc}
                                    : QStringList{kNone, kNone, kNone, kNone, kNone, kNone};
        for (int i = 0; i < 6; ++i)
            m_in[i]->setText(in[i]);
    } catch (const db::DbError &e) {
        // A DbError at any step leaves the steps already done on screen.
        showErrorBox(e.text());
    }
}

void JobStatusView::showCompleted()
{
    // With m_entry at -1 or out of range, a default LabourEntry fills the six labels.
    const bool any = m_entry >= 0 && m_entry < m_entries.size();
    const LabourEntry e = any ? m_entries[m_entry] : LabourEntry();
    const QString values[6] = {e.date, e.timeIn, e.timeOut, e.elapsed, e.dept, e.desc};
    for (int i = 0; i < 6; ++i)
        m_done[i]->setText(values[i]);
    // With one entry, or none, all four buttons end up disabled.
    m_nav->setButtonEnabled(viewkit::NavigationBar::First, any && m_entry > 0);
    m_nav->setButtonEnabled(viewkit::NavigationBar::Previous, any && m_entry > 0);
    m_nav->setButtonEnabled(viewkit::NavigationBar::Next, any && m_entry < m_entries.size() - 1);
    m_nav->setButtonEnabled(viewkit::NavigationBar::Last, any && m_entry < m_entries.size() - 1);
}

void JobStatusView::stepCompleted(int delta)
{
    // Keeps m_entry at -1; std::clamp requires its low bound (0) to be no greater than its high
    // bound (size-1).
    if (m_entries.isEmpty())
        return;
    m_entry = std::clamp(m_entry + delta, 0, int(m_entries.size()) - 1);
    showCompleted();
}

void JobStatusView::runTool()
{
    if (m_busy)
        return;
    db::Database *db = mainDatabase();
    if (!db) {
        testDatabaseOpen(); // says why there is none
        return;
    }
    // An installed opener takes precedence over the stock dialog.
    if (selectionOpener())
        selectionOpener()(*db, this, previewChecked(), &reportControl());
    else
        JobStatusReportDialog::start(*db, this, previewChecked(), &reportControl());
}

// --- the location report ----------------------------------------------------

Outcome JobStatusView::attachTables(db::Database &result)
{
    JobStatusStore::createLocationTable(result);
    // Makes JOBLOG from the main database reachable in the result database next to the new
    // location table.
    linkMainTables(result, {QStringLiteral("JOBLOG")});
    return Outcome::done();
}

Outcome JobStatusView::buildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    if (!main)
        return databaseNotOpen();
    JobStatusStore store(*main);
    const QStringList open = store.openJobs();
    // With no open jobs, the table is still filled (empty) before the refusal; its text is laid
    // out as the LocationBuild failure kind.
    if (open.isEmpty()) {
        JobStatusStore::fillLocationTable(result, {});
        return Outcome::refused(QStringLiteral("No open jobs to view"));
    }
    JobStatusStore::fillLocationTable(result, store.locations(open));
    progressStep(step);
    return Outcome::done();
}

bool JobStatusView::prepareReport(report::ReportRun &run)
{
    if (m_busy)
        return false;
    // The report name and window title are set only after the data has built.
    if (!buildReportData(run))
        return false;
    run.reportName = QStringLiteral("JobStatus.rpt");
    run.windowTitle = QStringLiteral("Job Status Location Report");
    return true;
}

} // namespace dk::cost
