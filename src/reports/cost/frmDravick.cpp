/*
 * Shows the cost of one job: the job's header, a grid of its cost rows within a footer date range,
 * and the footer totals. In its invoicing form it also posts the job's lines. RefreshView reads
 * the header and rows through JobCostStore and feeds the model and the totals. startFresh runs at
 * construction and at each re-entry under a Loading guard, so the date combo's handler does not
 * refresh halfway through. Printing asks for one job or all, and BuildResult prices only
 * mReportJob's rows. PostJob holds mBusy, which also keeps printing out until the posting ends.
 */
#include "frmDravick.h"
#include "JobCostModel.h"
#include "JobHeaderPanel.h"
#include "PostedJobs.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/prompter/Prompter.h"
#include "platform/report/SelectionFormula.h"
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

// A bold value label in a fixed colour, used for the five footer totals.
QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setStyleSheet(QStringLiteral("color: rgb(128, 64, 64); font-weight: bold;"));
    return l;
}

} // namespace

frmDravick::frmDravick(bool invoicing, QWidget *parent)
    : JobReportView(QStringLiteral("frmDravick"),
                    invoicing ? QStringLiteral("Integrated Invoicing") : QStringLiteral("Job Cost - Single Job"), true,
                    QStringLiteral(" - "), parent),
      mInvoicing(invoicing)
{
    // The grid lies in the form panel: there is no second face to show.
    toolBar()->setToolVisible(QStringLiteral("BYJOB"), false);
    toolBar()->setToolVisible(QStringLiteral("BYCUST"), false);
    // POST shows only in the invoicing form, and viewTool ignores it otherwise.
    toolBar()->setToolVisible(QStringLiteral("POST"), mInvoicing);
    useResultDatabase(QStringLiteral("Could not create temporary data file for Job Cost Report."), 1);

    mModel = new JobCostModel(this);
    grid()->setModel(mModel);
    // These are the pixel widths of the first eight grid columns, in order. Column 1 then
    // stretches to take the spare width in place of the last column.
    const int widths[] = {44, 200, 70, 72, 60, 84, 60, 84};
    for (int c = 0; c < 8; ++c)
        grid()->setColumnWidth(c, widths[c]);
    grid()->horizontalHeader()->setStretchLastSection(false);
    grid()->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    buildFooter();

    // startFresh ends with a single RefreshView, so the view is read once at construction.
    Loading loading(this);
    startFresh();
}

void frmDravick::buildFooter()
{
    auto *footer = new QFrame(formPanel());
    footer->setObjectName(QStringLiteral("pnlFooter"));
    // Reuses the header's style sheet with its object-name selector renamed, so the footer looks
    // like the header.
    footer->setStyleSheet(headerPanel()->styleSheet().replace(QStringLiteral("pnlHeader"), QStringLiteral("pnlFooter")));
    formLayout()->addWidget(footer);
    auto *v = new QVBoxLayout(footer);
    v->setContentsMargins(10, 4, 10, 4);
    v->setSpacing(4);

    auto *sums = new QHBoxLayout;
    const char *captions[5] = {"Qty:", "Non-Chrge:", "Chrg:", "Cost:", "Retail:"};
    for (int i = 0; i < 5; ++i) {
        sums->addWidget(new QLabel(QString::fromLatin1(captions[i]), footer));
        // lblSummary0 to lblSummary4 hold quantity, non-chargeable hours, chargeable hours, cost
        // and retail, in the order showTotals fills them.
        lblSummary[i] = valueLabel(QStringLiteral("lblSummary%1").arg(i), footer);
        sums->addWidget(lblSummary[i]);
        sums->addSpacing(10);
    }
    sums->addStretch(1);
    v->addLayout(sums);

    auto *dates = new QHBoxLayout;
    cmbDates = new QComboBox(footer);
    cmbDates->setObjectName(QStringLiteral("cmbDates"));
    auto *datesCaption = new QLabel(QStringLiteral("&Dates:"), footer);
    datesCaption->setBuddy(cmbDates);
    dates->addWidget(datesCaption);
    dates->addWidget(cmbDates);
    for (int i = 0; i < 2; ++i) {
        txtDate[i] = new QDateEdit(footer);
        txtDate[i]->setObjectName(QStringLiteral("txtDate%1").arg(i));
        viewkit::setupDateBox(txtDate[i]);
        dates->addWidget(txtDate[i]);
    }
    btnApply = new QPushButton(QStringLiteral("&Apply"), footer);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    dates->addWidget(btnApply);
    dates->addStretch(1);
    v->addLayout(dates);

    // A preset pick sets both date boxes and re-reads unless loading. Dates typed by hand take
    // effect only at Apply.
    connect(cmbDates, &QComboBox::currentIndexChanged, this, [this] {
        viewkit::SetDateRange({cmbDates, txtDate[0], txtDate[1]});
        if (!isLoading())
            RefreshView();
    });
    connect(btnApply, &QPushButton::clicked, this, &frmDravick::applyDates);
}

void frmDravick::FillCombos()
{
    // Blocked so that filling and selecting the presets does not fire the change handler; the
    // range is then set explicitly.
    const QSignalBlocker block(cmbDates);
    viewkit::fillDatePresets(cmbDates);
    cmbDates->setCurrentIndex(0);
    viewkit::SetDateRange({cmbDates, txtDate[0], txtDate[1]});
}

void frmDravick::startFresh()
{
    Loading loading(this);
    // The order matters: jobs are listed before the first is put in the box, and the presets are
    // set before the refresh reads dateRange().
    FillJobs();
    putFirstJob();
    FillCombos();
    RefreshView();
}

viewkit::DateRange frmDravick::dateRange() const
{
    return viewkit::dateRangeOf(txtDate[0], txtDate[1]);
}

void frmDravick::applyDates()
{
    const viewkit::DateRange r = dateRange();
    // A range is refused only when both ends are valid and backwards: 10 March to 1 March warns
    // and keeps the grid as it was.
    if (r.first.isValid() && r.last.isValid() && r.first > r.last) {
        prompter().message(QStringLiteral("The first date (%1) is after the last date (%2).")
                               .arg(viewkit::dateText(r.first), viewkit::dateText(r.last)),
                           programTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
        return;
    }
    RefreshView();
}

void frmDravick::showTotals()
{
    lblSummary[0]->setText(JobCostModel::number(mTotals.qty));
    lblSummary[1]->setText(hoursText(mTotals.nonChargeableMinutes));
    lblSummary[2]->setText(hoursText(mTotals.chargeableMinutes));
    lblSummary[3]->setText(QString::number(mTotals.cost, 'f', 2));
    lblSummary[4]->setText(QString::number(mTotals.retail, 'f', 2));
}

void frmDravick::RefreshView()
{
    db::Database *db = mainDatabase();
    // With no main database open, the view is left untouched.
    if (!db)
        return;
    const QString j = job().trimmed();
    try {
        JobCostStore store(*db);
        // An empty job shows no header and no rows, and the totals come from the empty list.
        mHeader->show(j.isEmpty() ? std::nullopt : store.header(j));
        mRows = j.isEmpty() ? QList<JobCostRow>() : store.detail(j, dateRange());
        mModel->setRows(mRows);
        mTotals = JobCostStore::totalsOf(mRows);
        showTotals();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

void frmDravick::reentered()
{
    // Each hosting starts afresh: the first job, "<All>".
    startFresh();
}

void frmDravick::viewTool(const QString &name)
{
    if (name == QLatin1String("POST")) {
        if (mInvoicing)
            PostJob();
    } else {
        JobReportView::viewTool(name);
    }
}

// --- report -----------------------------------------------------------------

Outcome frmDravick::AttachTables(db::Database &result)
{
    // The priced rows of the report, computed by the cost rule.
    JobCostStore::createReportTable(result);
    // JOBLOG is linked because the single-job print filters on {JobLog.JOB}.
    linkMainTables(result, {QStringLiteral("JOBLOG")});
    return Outcome::done();
}

Outcome frmDravick::BuildResult(db::Database &result, int &step)
{
    db::Database *main = mainDatabase();
    if (!main)
        return databaseNotOpen();
    // Only the rows the report prints are priced.
    JobCostStore::fillReportTable(result, JobCostStore(*main).detail(mReportJob, dateRange()));
    progressStep(step);
    return Outcome::done();
}

bool frmDravick::prepareReport(report::ReportRun &run)
{
    // No printing while a posting runs.
    if (mBusy)
        return false;
    const int scope = viewkit::askPrintScope(QStringLiteral("Select Job"), QStringLiteral("Job"), QStringLiteral("Jobs"), job());
    if (scope == viewkit::ScopeCancelled)
        return false;
    // An empty mReportJob stands for all jobs when BuildResult fills the result table inside
    // buildReportData.
    mReportJob = scope == viewkit::ScopeSelected ? job() : QString();
    if (!buildReportData(run))
        return false;
    run.reportName = QStringLiteral("Dravick.rpt");
    run.windowTitle = QStringLiteral("Job Cost Report");
    // Only a single-job print gets a selection formula; an all-jobs print keeps every priced row.
    if (scope == viewkit::ScopeSelected)
        run.selectionFormula = QStringLiteral("{JobLog.JOB} = ") + report::formulaQuote(job());
    run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), QStringLiteral("Date Range: ") + viewkit::dateRangeText(dateRange())};
    return true;
}

// --- posting ----------------------------------------------------------------

void frmDravick::PostJob()
{
    // mBusy blocks re-entry. The Restore guard clears it and re-enables the toolbar on every
    // return below.
    if (mBusy)
        return;
    mBusy = true;
    toolBar()->setEnabled(false);
    struct Restore {
        frmDravick *v;
        ~Restore()
        {
            v->mBusy = false;
            v->toolBar()->setEnabled(true);
        }
    } restore{this};

    // The posted-data path is made once and then reused; it is cleared after a failed posting, so
    // the next posting makes it again.
    if (mPostedDbPath.isEmpty())
        mPostedDbPath = GetPostedDb();
    if (mPostedDbPath.isEmpty()) {
        showFailureBox(QStringLiteral("Could not create Integrated Invoicing data file."));
        return;
    }
    PostingRequest req;
    req.job = job();
    req.range = dateRange();
    req.mainDbPath = state().gDBPath;
    req.postedDbPath = mPostedDbPath;
    req.today = clock().today();
    // gMode 1 turns on compatible mode.
    req.compatibleMode = state().gMode == 1;
    // result stays Declined unless PostJobLines sets it. The callback asks whether to post an
    // already-posted job again, with No as the default answer.
    PostingResult result = PostingResult::Declined;
    const Outcome outcome = PostJobLines(req, [this] {
        return prompter().message(QStringLiteral("Job already posted.  Post again?"), programTitle(), Prompter::Icon::Warning,
                                  Prompter::Buttons::YesNo, this, Prompter::Answer::No)
            == Prompter::Answer::Yes;
    }, &result);
    // A successful outcome that did not post, such as a declined repost, shows no message.
    if (outcome.ok()) {
        if (result == PostingResult::Posted)
            prompter().message(QStringLiteral("Job successfully posted."), programTitle(), Prompter::Icon::Information,
                               Prompter::Buttons::Ok, this);
        return;
    }
    mPostedDbPath.clear();
    // A refused posting beeps and warns; any other failure goes to the failure box.
    if (outcome.isRefused()) {
        QApplication::beep();
        prompter().message(outcome.message(), programTitle(), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
    } else {
        showFailureBox(outcome.message());
    }
}

} // namespace dk::cost
