/*
 * Builds the frame shared by report views: a toolbar over a framed panel that holds a header and a
 * ReportGrid. It routes keys, tool clicks and the run of a report. Keys reach it through
 * KeyPreview, an application-wide filter, before the focused control; F3, F4, F5 and F9 choose
 * preview, choose printer, run the report and set up the printer, and subclasses add their own
 * through the virtual hooks. A view that gathers figures into a separate result database calls
 * useResultDatabase; apply then makes that file on first use, attaches tables, builds and binds
 * it, and runReport reads from it instead of the main database.
 */
#include "ReportView.h"
#include "HelpOf.h"
#include "QueryGridModel.h"
#include "ReportGrid.h"
#include "Shell.h"
#include "ToolbarLayout.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "viewkit/WidgetUtils.h"
#include "platform/MemoryRunOut.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/prompter/Prompter.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <optional>

namespace dk::viewkit {

namespace {

// The status and progress helpers do nothing when no shell exists.
void setStatus(const QString &text)
{
    if (Shell *s = shell())
        s->setStatus(text);
}

void setProgressMin(int v)
{
    if (Shell *s = shell())
        s->setProgressMin(v);
}

void setProgressMax(int v)
{
    if (Shell *s = shell())
        s->setProgressMax(v);
}

void setProgress(int v)
{
    if (Shell *s = shell())
        s->setProgress(v);
}

QFrame *panel(const QString &name, QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(name);
    return f;
}

} // namespace

// Sees every key of the view before the control that has the focus, as the
// view's own key handler must; installed on the application while the view
// lives and acting only for keys bound for the view.
class KeyPreview : public QObject {
public:
    // Parented to the view, so it goes with it; the destructor also takes it off the application.
    explicit KeyPreview(ReportView *view) : QObject(view), m_view(view) { qApp->installEventFilter(this); }
    ~KeyPreview() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // Keys for widgets outside the view, or any key while the view is hidden, pass on
        // untouched.
        if (!w || !m_view->isVisible() || !m_view->isAncestorOf(w))
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (event->type() == QEvent::ShortcutOverride) {
            // Keep the view's keys from any shortcut of the main window.
            if (m_view->wantsKey(key)) {
                // An accepted override keeps the main window's shortcut from firing, so the key
                // arrives as a KeyPress that this filter then sees.
                key->accept();
                return true;
            }
            return false;
        }
        return m_view->previewKey(key);
    }

private:
    ReportView *m_view;
};

ReportView::ReportView(QWidget *parent)
    : HostedView(parent), m_toolBar(new ToolbarLayout(this)), m_background(panel(QStringLiteral("Background"), this)),
      m_form(panel(QStringLiteral("pnlForm"), m_background)), m_formLayout(new QVBoxLayout(m_form)),
      m_header(panel(QStringLiteral("pnlHeader"), m_form)), m_grid(new ReportGrid(m_form))
{
    // The report views' window: 601 x 426 pixels.
    resize(601, 426);
    letViewHoldFocus();

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(m_toolBar);
    // Stretch 1 gives the panel all the height the toolbar leaves, as the grid below takes what
    // the header leaves.
    outer->addWidget(m_background, 1);

    auto *back = new QVBoxLayout(m_background);
    back->setContentsMargins(6, 6, 6, 6);
    back->addWidget(m_form);

    m_formLayout->setContentsMargins(6, 6, 6, 6);
    m_formLayout->setSpacing(6);
    m_formLayout->addWidget(m_header);
    m_formLayout->addWidget(m_grid, 1);

    // The panel pictures BACK3, BACK4 and BACK, and the header's frame.
    m_background->setStyleSheet(QStringLiteral("QFrame#Background { background: qlineargradient(x1:0, y1:0, x2:1, y2:1,"
                                               " stop:0 #8796ad, stop:1 #6d7b92); }"));
    m_form->setStyleSheet(QStringLiteral("QFrame#pnlForm { background: #e8ecf2; border: 1px solid #5d6a80; }"));
    m_header->setStyleSheet(QStringLiteral("QFrame#pnlHeader { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                           " stop:0 #fdfdfb, stop:1 #e4e9f1); border: 1px solid #8a9bb0; }"));

    connect(m_toolBar, &ToolbarLayout::toolClicked, this, &ReportView::onToolClicked);
    m_keyPreview = new KeyPreview(this);
}

ReportView::~ReportView()
{
    // No key reaches a view that is going.
    delete m_keyPreview;
    // The result database goes with the view: the connection first, then
    // the file.
    m_resultConn.reset();
    m_resultDb.release();
}

QueryGridModel *ReportView::gridModel() const
{
    return m_grid->gridModel();
}

// --- load -------------------------------------------------------------------

void ReportView::loadToolbar(const QString &layoutFile)
{
    // An empty problem text means the layout loaded; otherwise a warning is shown and the view
    // goes on.
    const QString problem = m_toolBar->loadLayout(ToolbarLayout::layoutPath(layoutFile));
    if (!problem.isEmpty())
        prompter().message(problem, programTitle(), helpOf(this), Prompter::Icon::Warning, Prompter::Buttons::Ok, this);
}

void ReportView::setDestinationPositions(int preview, int printer)
{
    m_previewPosition = preview;
    m_printerPosition = printer;
}

void ReportView::setFaces(QWidget *form, QWidget *grid)
{
    m_formFace = form;
    m_gridFace = grid;
}

db::Database *ReportView::mainDatabase()
{
    db::Database *db = state().db.get();
    // Null when there is no database or it is closed.
    return db && db->isOpen() ? db : nullptr;
}

void ReportView::testDatabaseOpen()
{
    try {
        // Only a thrown DbError is shown; the returned database is not used here.
        sharedDatabase();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

// --- destination, keys, tools -----------------------------------------------

bool ReportView::previewChecked() const
{
    return m_toolBar->isChecked(m_previewPosition);
}

void ReportView::choosePreview()
{
    m_toolBar->setChecked(m_previewPosition, true);
    m_toolBar->setChecked(m_printerPosition, false);
}

void ReportView::choosePrinter()
{
    m_toolBar->setChecked(m_printerPosition, true);
    m_toolBar->setChecked(m_previewPosition, false);
}

bool ReportView::wantsKey(const QKeyEvent *event) const
{
    // A key the view claims is kept from shortcuts even with modifiers; the pattern's keys only
    // without Shift, Ctrl and Alt, as in previewKey.
    if (claimsKey(event))
        return true;
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F9:
        return true;
    default:
        return false;
    }
}

bool ReportView::previewKey(QKeyEvent *event)
{
    // A view may take any key first, even F3 to F9.
    if (overrideKey(event))
        return true;
    // The pattern's keys act only without Shift, Ctrl and Alt; a view may
    // still have keys of its own with them (Ctrl+Home ...).
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return viewKey(event);
    switch (event->key()) {
    case Qt::Key_F3:
        choosePreview();
        return true;
    case Qt::Key_F4:
        choosePrinter();
        return true;
    case Qt::Key_F5:
        runReport();
        return true;
    case Qt::Key_F9:
        printerSetup();
        return true;
    default:
        // Other keys go to the view; false lets the key go on to the focused control.
        return viewKey(event);
    }
}

// By default these hooks do nothing: no key handled, no tool, no override and no claim.
bool ReportView::viewKey(QKeyEvent *)
{
    return false;
}

void ReportView::viewTool(const QString &)
{
}

bool ReportView::overrideKey(QKeyEvent *)
{
    return false;
}

bool ReportView::claimsKey(const QKeyEvent *) const
{
    return false;
}

void ReportView::onToolClicked(const QString &name, bool changed)
{
    // PREVIEW and PRINTER: the toolbar keeps the pair (a click on the
    // checked one changes nothing).
    if (name == QLatin1String("PREVIEW") || name == QLatin1String("PRINTER"))
        return;
    if (name == QLatin1String("BYJOB") || name == QLatin1String("BYCUST")) {
        settleTyped();
        // Both faces must be set. A click that changed nothing, on the button already checked,
        // leaves the faces as they are; BYJOB shows the form face and BYCUST the grid face.
        if (!changed || !m_formFace || !m_gridFace)
            return;
        const bool form = name == QLatin1String("BYJOB");
        m_formFace->setVisible(form);
        m_gridFace->setVisible(!form);
        return;
    }
    if (name == QLatin1String("RUN")) {
        runTool();
        return;
    }
    if (name == QLatin1String("SETUP")) {
        printerSetup();
        return;
    }
    viewTool(name);
}

// --- report -----------------------------------------------------------------

bool ReportView::prepareReport(report::ReportRun &)
{
    // By default nothing is prepared, so runReport stops before running; a view overrides this to
    // fill the run.
    return false;
}

void ReportView::runReport()
{
    report::ReportRun run;
    run.dataDir = state().dataDir;
    run.preview = previewChecked();
    QWidget *main = shell() ? shell()->mainWindow() : nullptr;
    run.mainWindow = main ? main : window();
    // With a result file, that file leads the data files and its connection goes with the run;
    // otherwise the main database's path leads.
    if (m_resultDb.exists()) {
        run.dataFiles.insert(0, m_resultDb.path());
        run.connection = resultConnection();
    } else {
        run.dataFiles.insert(0, state().dbPath);
    }
    if (!prepareReport(run))
        return;
    showErrorBox(report::runReport(m_report, run));
}

void ReportView::printerSetup()
{
    m_report.printerSetup(this);
}

// --- result database --------------------------------------------------------

void ReportView::useResultDatabase(const QString &createFailure, int buildSteps)
{
    // Only records the settings; nothing is made until apply, and buildSteps sets how far the
    // progress bar runs.
    m_usesResult = true;
    m_createFailure = createFailure;
    m_buildSteps = buildSteps;
}

Outcome ReportView::attachTables(db::Database &)
{
    return Outcome::done();
}

Outcome ReportView::buildResult(db::Database &, int &)
{
    return Outcome::done();
}

Outcome ReportView::databaseNotOpen()
{
    return Outcome::failed(db::err::General, QStringLiteral("The database is not open."));
}

void ReportView::bindResult(db::Database &)
{
}

void ReportView::progressStep(int &step, const QString &status)
{
    // The step counts up before it shows, so the first call shows 1, matching setProgressMin(1).
    ++step;
    if (!status.isEmpty())
        setStatus(status);
    setProgress(step);
}

void ReportView::linkMainTables(db::Database &result, const QStringList &tables)
{
    // Each table is attached under its own name, with a connect string naming the main database
    // file.
    const QString connect = QStringLiteral(";DATABASE=") + state().dbPath;
    for (const QString &t : tables)
        attachTable(result, t, connect, t);
}

db::Database *ReportView::resultConnection()
{
    // An open connection is reused. m_resultOpenError is reset only when a new open is tried, and
    // it holds the error when that open throws.
    if (m_resultConn && m_resultConn->isOpen())
        return m_resultConn.get();
    m_resultOpenError = Outcome::done();
    if (!m_resultDb.exists())
        return nullptr;
    try {
        m_resultConn = m_resultDb.open();
    } catch (const db::DbError &e) {
        m_resultConn.reset();
        m_resultOpenError = Outcome::failed(e);
    }
    return m_resultConn.get();
}

void ReportView::discardResultDatabase()
{
    // The connection closes before the file is released, as in the destructor.
    m_resultConn.reset();
    m_resultDb.release();
}

bool ReportView::apply()
{
    if (!m_usesResult)
        return false;
    // Optional, so the hourglass can end before a failure box shows.
    std::optional<cHourGlass> busy(std::in_place);
    setProgressMin(1);
    int step = 0;
    Outcome outcome;
    // The file that cannot be made is said as any Apply's failure (its own
    // words, a failure); the build's outcomes in the view's form.
    bool cannotMake = false;
    db::Database *result = nullptr;

    // Turns a DbError, or running out of memory, inside a step into a failed outcome, so every
    // step's failure takes the same path below.
    auto guarded = [&](const std::function<Outcome()> &stepFn) {
        try {
            return stepFn();
        } catch (const db::DbError &e) {
            return Outcome::failed(e);
        } catch (const std::bad_alloc &) {
            return Outcome::failed(MemoryRunOut(QStringLiteral("gathering the figures of the report")));
        }
    };
    // The connection on the result file, or the failure of opening it.
    auto connection = [&] {
        result = resultConnection();
        return result ? Outcome::done() : m_resultOpenError;
    };

    if (!m_resultDb.exists()) {
        // First build: the file, then its links, work tables and queries.
        setProgressMax(2 + m_buildSteps);
        // The maximum is 2 + buildSteps, the two steps being making and opening the file: with
        // buildSteps 5 the bar runs from 1 to 7.
        progressStep(step, QStringLiteral("Creating result file..."));
        // ensure's own failure is shown at once; the refusal set below only keeps the later steps
        // from running.
        if (const Outcome made = m_resultDb.ensure(); !made) {
            showFailure(made, FailureKind::Error, helpOf(this), nullptr, suiteTitle());
            cannotMake = true;
            outcome = Outcome::refused(m_createFailure); // nothing more is built
        } else {
            progressStep(step);
            outcome = connection();
            if (outcome.ok())
                outcome = guarded([&] { return attachTables(*result); });
            if (!outcome.ok()) {
                // A half-made result file is no use to a later Apply: it goes,
                // and the next Apply starts the first build again.
                discardResultDatabase();
                result = nullptr;
            }
        }
    } else {
        // A later Apply skips making the file, so the bar covers only the build steps.
        setProgressMax(m_buildSteps);
    }
    // On a first build this reuses the connection opened above.
    if (outcome.ok())
        outcome = connection();
    if (outcome.ok())
        outcome = guarded([&] { return buildResult(*result, step); });
    if (!outcome.ok()) {
        // The view stays usable: no step is left showing in the main window.
        setStatus(QString());
        setProgress(0);
        busy.reset();
        // When the file could not be made, the create-failure words show as a step failure;
        // otherwise the outcome shows in the view's m_buildFailureKind.
        if (cannotMake)
            showFailureBox(m_createFailure, FailureKind::StepFailure);
        else
            showFailure(outcome, m_buildFailureKind, this);
        return false;
    }
    try {
        // Binding runs only after a whole build succeeded.
        bindResult(*result);
    } catch (const db::DbError &) {
        // Binding steps ignore their own errors; the grid keeps what it showed.
    }
    // On success the status and bar are cleared too; the hourglass ends when busy goes out of
    // scope.
    setStatus(QString());
    setProgress(0);
    return true;
}

void ReportView::refreshOpenView()
{
    try {
        // Only a DbError is caught here, and its text is shown.
        gridModel()->requery();
    } catch (const db::DbError &e) {
        showErrorBox(e.text());
    }
}

// --- messages ---------------------------------------------------------------

void ReportView::showErrorBox(const QString &text) const
{
    // const_cast because the failure box takes this view as a non-const parent.
    showFailure(text, FailureKind::Error, const_cast<ReportView *>(this));
}

void ReportView::showErrorBox(const Outcome &outcome) const
{
    showFailure(outcome, FailureKind::Error, const_cast<ReportView *>(this));
}

void ReportView::showFailureBox(const QString &text, FailureKind kind) const
{
    showFailure(text, kind, const_cast<ReportView *>(this));
}

} // namespace dk::viewkit
