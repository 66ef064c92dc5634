/*
 * One view class with two faces, chosen at construction: single-job cost, and integrated
 * invoicing, which also shows the Post tool. refreshView() reads the job's header, its priced
 * detail for the date range and the totals from JobCostStore, and puts them into the header panel,
 * the grid model and the footer labels. Printing prices the same detail for m_reportJob into a
 * result table. postJob() sends the shown job and range to postJobLines on the shared database.
 * m_busy keeps printing and posting from overlapping.
 */
#include "JobCostView.h"
#include "viewkit/HelpOf.h"
#include "viewkit/DateBoxes.h"
#include "JobCostModel.h"
#include "JobHeaderPanel.h"
#include "shop/cost/PostedJobs.h"

#include "viewkit/JobPicker.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/prompter/Prompter.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/ColumnFit.h"
#include "viewkit/DateRangeRow.h"
#include "shop/DosWriteContext.h"
#include "viewkit/FailureBox.h"
#include "viewkit/PrintScope.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dk::cost {

namespace {

// Footer total labels carry object names and show in bold in the footer's value colour.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 64, 64); font-weight: bold;"));
    return l;
}

} // namespace

JobCostView::JobCostView(bool invoicing, QWidget *parent)
    : JobReportView(QStringLiteral("frmDravick"),
                    invoicing ? QStringLiteral("Integrated Invoicing") : QStringLiteral("Job Cost - Single Job"),
                    QStringLiteral(" - "), parent),
      m_invoicing(invoicing)
{
    // The grid lies in the form panel: there is no second face to show.
    toolBar()->setToolVisible(QStringLiteral("BYJOB"), false);
    toolBar()->setToolVisible(QStringLiteral("BYCUST"), false);
    toolBar()->setToolVisible(QStringLiteral("POST"), m_invoicing);
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 1);

    m_model = new JobCostModel(this);
    grid()->setModel(m_model);
    // Each column as wide as its heading and figures; the description takes the rest.
    viewkit::fitColumnsAround(grid(), 1);
    buildFooter();

    // startFresh() refreshes once itself, and while loading the presetChosen handler skips its own
    // refresh.
    Loading loading(this);
    startFresh();
}

void JobCostView::buildFooter()
{
    auto *footer = new QFrame(formPanel());
    footer->setObjectName(QStringLiteral("pnlFooter"));
    // Reuses the header panel's style sheet with its object name swapped, so selectors written for
    // pnlHeader also style the footer.
    footer->setStyleSheet(headerPanel()->styleSheet().replace(QStringLiteral("pnlHeader"), QStringLiteral("pnlFooter")));
    formLayout()->addWidget(footer);
    auto *v = new QVBoxLayout(footer);
    v->setContentsMargins(10, 4, 10, 4);
    v->setSpacing(4);

    // The five totals in two lines, so that they fit the smallest window.
    auto *sums = new QGridLayout;
    sums->setHorizontalSpacing(6);
    sums->setVerticalSpacing(2);
    const char *captions[5] = {"Qty:", "Non-Chrge:", "Chrg:", "Cost:", "Retail:"};
    for (int i = 0; i < 5; ++i) {
        // Captions 0 to 2 go on row 0 and captions 3 to 4 on row 1, each in an even column with
        // its value to the right. For example, i = 4 (Retail) gives row 1, column 2, with its
        // value in column 3.
        const int row = i < 3 ? 0 : 1, column = (i < 3 ? i : i - 3) * 2;
        sums->addWidget(new QLabel(QString::fromLatin1(captions[i]), footer), row, column);
        lblSummary[i] = valueLabel(QStringLiteral("lblSummary%1").arg(i), footer);
        sums->addWidget(lblSummary[i], row, column + 1);
    }
    // Column 6, beyond the last value column, takes the spare width so the totals stay packed to
    // the left.
    sums->setColumnStretch(6, 1);
    v->addLayout(sums);

    auto *dates = new QHBoxLayout;
    m_dates = new viewkit::DateRangeRow(viewkit::DateRangeRow::Presets | viewkit::DateRangeRow::ApplyButton,
                                       viewkit::DateBoxMode::Disable, footer);
    dates->addWidget(m_dates->caption(QStringLiteral("&Dates:"), footer));
    dates->addWidget(m_dates, 1);
    v->addLayout(dates);

    // A chosen preset applies at once, except during loading; other date changes wait for the
    // applied signal.
    connect(m_dates, &viewkit::DateRangeRow::presetChosen, this, [this] {
        if (!isLoading())
            refreshView();
    });
    connect(m_dates, &viewkit::DateRangeRow::applied, this, &JobCostView::refreshView);
}

void JobCostView::fillCombos()
{
    m_dates->choose(shop::DatePreset::All);
}

void JobCostView::startFresh()
{
    // Order matters: the job list must exist before its first job is put, and the range must be
    // set before refreshView() reads it.
    Loading loading(this);
    fillJobs();
    putFirstJob();
    fillCombos();
    refreshView();
}

shop::DateRange JobCostView::dateRange() const
{
    return m_dates->range();
}

void JobCostView::showTotals()
{
    lblSummary[0]->setText(JobCostModel::number(m_totals.qty));
    lblSummary[1]->setText(hoursText(m_totals.nonChargeableMinutes));
    lblSummary[2]->setText(hoursText(m_totals.chargeableMinutes));
    // Cost and retail show as plain two-decimal figures, unlike the grid's "$" money: 1234.5 gives
    // "1234.50".
    lblSummary[3]->setText(QString::number(m_totals.cost, 'f', 2));
    lblSummary[4]->setText(QString::number(m_totals.retail, 'f', 2));
}

void JobCostView::refreshView()
{
    db::Database *db = mainDatabase();
    if (!db)
        return;
    // A blank job shows an empty header, no rows and the totals of no rows, without asking the
    // store for detail.
    const QString j = job().trimmed();
    try {
        JobCostStore store(*db);
        m_header->show(j.isEmpty() ? std::nullopt : store.header(j));
        m_rows = j.isEmpty() ? QList<JobCostRow>() : store.detail(j, dateRange());
        m_model->setRows(m_rows);
        // m_rows is kept so that the grid, detailRows() and the totals all come from the same
        // list.
        m_totals = JobCostStore::totalsOf(m_rows);
        showTotals();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void JobCostView::reentered()
{
    // Each hosting starts afresh: the first job, "<All>".
    startFresh();
}

void JobCostView::viewTool(const QString &name)
{
    // POST does nothing in the single-job face; every other tool goes to the job report base.
    if (name == QLatin1String("POST")) {
        if (m_invoicing)
            postJob();
    } else {
        JobReportView::viewTool(name);
    }
}

// --- report -----------------------------------------------------------------

Outcome JobCostView::attachTables(db::Database &result)
{
    // The priced rows of the report, computed by the cost rule.
    JobCostStore::createReportTable(result);
    linkMainTables(result, {QStringLiteral("JOBLOG")});
    return Outcome::done();
}

Outcome JobCostView::buildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    if (!main)
        return databaseNotOpen();
    // Only the rows the report prints are priced.
    JobCostStore::fillReportTable(result, JobCostStore(*main).detail(m_reportJob, dateRange()));
    progressStep(step);
    return Outcome::done();
}

bool JobCostView::prepareReport(report::ReportRun &run)
{
    // Refused while a posting is running, or when typed text cannot be settled into a job.
    if (m_busy || !cboJob2->settle())
        return false;
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Job"), QStringLiteral("Job"), QStringLiteral("Jobs"), job());
    if (scope == viewkit::ScopeCancelled)
        return false;
    // m_reportJob is the job that buildResult() prices, so it is set before the report data is
    // built.
    m_reportJob = scope == viewkit::ScopeSelected ? job() : QString();
    if (!buildReportData(run))
        return false;
    run.reportName = QStringLiteral("Dravick.rpt");
    run.windowTitle = QStringLiteral("Job Cost Report");
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{JobLog.JOB} = ") + report::formulaQuote(job());
    // The range on screen also labels the printed report through its DateRange formula.
    run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), QStringLiteral("Date Range: ") + shop::dateRangeText(dateRange())};
    return true;
}

// --- posting ----------------------------------------------------------------

void JobCostView::postJob()
{
    // A job typed but not yet accepted is accepted first: what is posted is the job shown.
    if (m_busy || !cboJob2->settle())
        return;
    // m_busy and the disabled toolbar block a second Post or a print while this runs; Restore
    // undoes both on every return path.
    m_busy = true;
    toolBar()->setEnabled(false);
    struct Restore {
        JobCostView *v;
        ~Restore()
        {
            v->m_busy = false;
            v->toolBar()->setEnabled(true);
        }
    } restore{this};

    // The posted-jobs file is looked up once and its path kept; a failure is shown with its
    // message cut to 128 characters.
    if (m_postedDbPath.isEmpty()) {
        if (const Outcome made = getPostedDb(state().dataDir, &m_postedDbPath); !made.ok())
            viewkit::showFailure(made.message().left(128), viewkit::FailureKind::Error, viewkit::helpOf(this), nullptr, suiteTitle());
    }
    if (m_postedDbPath.isEmpty()) {
        showFailureBox(QStringLiteral("Could not create Integrated Invoicing data file."));
        return;
    }
    PostingRequest req;
    // The picker holds a job of the register or nothing; a text that is not
    // a job number in its stored form names no job of the register.
    const QString typed = job().trimmed();
    if (!typed.isEmpty()) {
        const CheckedJobNumber number = checkedJobNumber(typed);
        // Both checks must pass: the text must have a job number's form, and checkedJobNumber must
        // yield a number.
        if (!isJobNumber(typed) || !number.number) {
            m_postedDbPath.clear();
            viewkit::showFailure(Outcome::refused(QStringLiteral("Job %1 is not in the job register; nothing was posted.").arg(typed)),
                                 viewkit::FailureKind::StepFailure, this);
            return;
        }
        req.job = number.number;
    }
    req.range = dateRange();
    req.postedDbPath = m_postedDbPath;
    req.today = clock().today();
    req.dos = shop::dosContext();
    req.errorLog = state().errorLog;
    PostingResult result = PostingResult::Declined;
    // The callback asks, with No as the default, whether to post an already posted job again;
    // result reports whether anything was posted.
    const Outcome outcome = withSharedDatabase([&](db::Database &db) {
        return postJobLines(db, req, [this] {
            return prompter().message(QStringLiteral("Job already posted.  Post again?"), programTitle(), viewkit::helpOf(this),
                                      Prompter::Icon::Warning,
                                      Prompter::Buttons::YesNo, this, Prompter::Answer::No)
                == Prompter::Answer::Yes;
        }, &result);
    });
    if (outcome.ok()) {
        // Success without Posted, such as a declined repost, ends silently.
        if (result == PostingResult::Posted)
            prompter().message(QStringLiteral("Job successfully posted."), programTitle(), viewkit::helpOf(this), Prompter::Icon::Information,
                               Prompter::Buttons::Ok, this);
        return;
    }
    // A failed posting forgets the path, so the next Post looks for the file again.
    m_postedDbPath.clear();
    viewkit::showFailure(outcome, viewkit::FailureKind::StepFailure, this);
}

} // namespace dk::cost
