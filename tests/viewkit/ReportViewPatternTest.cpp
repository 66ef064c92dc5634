// The report-view pattern through a small view of its own that keeps a
// result database: keys and tools, the Apply with its status and progress,
// the life of the result database, the report run with its placement and
// print-scope question.
#include "PdfText.h"
#include "QtPrinters.h"
#include "ReportShopTest.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ReportView.h"
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QtTest>

using namespace dk;
using namespace dk::viewkit;

namespace {

// The text given to useResultDatabase. It appears as the step-form failure box when the first
// build cannot make the result file.
const QString kCreateFailure = QStringLiteral("Could not create temporary data file for Job Cost Report.");

// A report view with a result database: a work table of the jobs of one
// status, a link to JOBLOG and a stored query the grid and the report read.
struct ProbeOptions {
    QString layout = QStringLiteral("WIPList.tb");
    Outcome attachOutcome; // what the first build's attachTables comes to
};

// The constructor loads the toolbar, sets up the result database, a header edit box, a hidden form
// face and the grid columns. It then runs the first Apply. The overrides record what the base
// class calls so the tests can check counts, answers and runs.
class ProbeView : public ReportView {
public:
    using Options = ProbeOptions;

    explicit ProbeView(const Options &o = Options(), QWidget *parent = nullptr) : ReportView(parent), m_options(o)
    {
        loadToolbar(o.layout);
        useResultDatabase(kCreateFailure, 2);
        edit = new QLineEdit(headerPanel());
        edit->setObjectName(QStringLiteral("txtProbe"));
        (new QVBoxLayout(headerPanel()))->addWidget(edit);
        formFace = new QFrame(formPanel());
        formLayout()->addWidget(formFace);
        formFace->hide();
        // The form face and the grid are the two faces that BYJOB and BYCUST switch between, as
        // the tools test shows.
        setFaces(formFace, grid());
        gridModel()->setColumns({{QStringLiteral("Job #"), QStringLiteral("JOB"), QString(), 0, QVariant()},
                                 {QStringLiteral("Client"), QStringLiteral("CLIENT"), QString(), 0, QVariant()}});
        // The grid reads through the result database's connection, so it has rows only after a
        // successful build.
        gridModel()->setSource([this] { return resultConnection(); });
        // Within this Loading scope, testDatabaseOpen runs first. A main database that cannot be
        // opened gives the first of the two messages in the last test, and apply then attempts the
        // first build.
        Loading loading(this);
        testDatabaseOpen();
        apply();
    }

    QLineEdit *edit;
    QFrame *formFace;
    // The JOBLOG status that buildResult copies into WORKJOBS. Tests change it before calling
    // apply.
    int status = 0;
    // Counts prepareReport calls. Tests use it to tell whether a key or tool ran the report,
    // including a run cancelled at the scope question.
    int prepared = 0;
    bool askScope = false;
    // The last print-scope answer, or -2 before any question is asked.
    int scope = -2;
    report::ReportRun lastRun;
    QStringList ownTools;

protected:
    Outcome attachTables(db::Database &r) override
    {
        // A failed outcome from the options ends the first build here, before any table exists.
        if (!m_options.attachOutcome.ok())
            return m_options.attachOutcome;
        // The second Apply's log has no "Creating result file..." and only two steps, which shows
        // this table and link are reused after the first build.
        r.exec(QStringLiteral("CREATE TABLE WORKJOBS (JOB TEXT, CLIENT TEXT)"));
        linkMainTables(r, {QStringLiteral("JOBLOG")});
        return Outcome::done();
    }

    Outcome buildResult(db::Database &r, int &step) override
    {
        // Each progressStep advances step and posts a status. These two produce the "Deleting
        // table..." and "Retrieving Relevant Jobs..." entries in the shell log.
        progressStep(step, QStringLiteral("Deleting table..."));
        r.exec(QStringLiteral("DELETE FROM WORKJOBS"));
        progressStep(step, QStringLiteral("Retrieving Relevant Jobs..."));
        r.exec(QStringLiteral("INSERT INTO WORKJOBS (JOB, CLIENT) SELECT JOB, ACCTNAME FROM JOBLOG WHERE STATUS = ?"), {status});
        r.defineQuery(QStringLiteral("ProbeJobs"), QStringLiteral("SELECT JOB, CLIENT FROM WORKJOBS"));
        return Outcome::done();
    }

    // Points the grid at the stored query. refreshOpenView rereads through it without rebuilding
    // WORKJOBS, so a JOBLOG change stays unseen until the next Apply.
    void bindResult(db::Database &) override
    {
        gridModel()->setQuery(QStringLiteral("SELECT * FROM ProbeJobs ORDER BY JOB"));
    }

    // Returning false stops the run. A cancelled scope answer returns before the run is filled in,
    // so no report file is written.
    bool prepareReport(report::ReportRun &run) override
    {
        ++prepared;
        if (askScope) {
            // Cancelled stops the run, Selected limits it to job 00001003, and any other answer
            // leaves the selection formula empty.
            scope = askPrintScope(QStringLiteral("Select Job"), QStringLiteral("Job"), QStringLiteral("Jobs"), QStringLiteral("00001003"));
            if (scope == ScopeCancelled)
                return false;
            if (scope == ScopeSelected)
                run.selectionFormula = QStringLiteral("{ProbeJobs.JOB} = '00001003'");
        }
        run.reportName = QStringLiteral("ProbeJobs.rpt");
        run.windowTitle = QStringLiteral("Probe");
        lastRun = run;
        return true;
    }

    // Collects tool names that the base class passes on. The tools test expects none of its clicks
    // to land here.
    void viewTool(const QString &name) override { ownTools << name; }

private:
    Options m_options;
};

// Records the keys that reach a widget.
class KeyRecorder : public QObject {
public:
    QList<int> keys;
    // Returns false, so each key still reaches the widget after it is recorded.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(e)->key();
        return false;
    }
};

class ReportViewPattern : public test::ReportShopTest {
protected:
    void SetUp() override
    {
        ReportShopTest::SetUp();
        // Puts ProbeJobs.rpt in the data directory so the report runs find it there.
        ASSERT_TRUE(QFile::copy(QStringLiteral(DK_VIEWKIT_TEST_DATA "ProbeJobs.rpt"), dataDir() + QStringLiteral("ProbeJobs.rpt")));
    }

    // The view is shown at a fixed size so that focus, key and visibility checks act on a visible
    // widget.
    std::unique_ptr<ProbeView> makeView(const ProbeOptions &o = ProbeOptions())
    {
        auto v = std::make_unique<ProbeView>(o);
        v->resize(800, 500);
        v->show();
        return v;
    }

    QString pdf() const { return path(QStringLiteral("probe.pdf")); }

    QStringList gridJobs(ProbeView &v)
    {
        QStringList out;
        for (int r = 0; r < v.gridModel()->rowCount(); ++r)
            out << v.gridModel()->value(r, QStringLiteral("JOB")).toString();
        return out;
    }
};

TEST_F(ReportViewPattern, FirstBuildMakesTheResultDatabaseAndLaterAppliesReuseIt)
{
    auto v = makeView();
    // The first build has four steps: two before buildResult, starting with "Creating result
    // file...", then buildResult's two. After them the status is cleared and progress is reset to
    // 0.
    EXPECT_EQ(m_shell.log, (QStringList{"min:1", "max:4", "status:Creating result file...", "progress:1", "progress:2",
                                        "status:Deleting table...", "progress:3", "status:Retrieving Relevant Jobs...",
                                        "progress:4", "status:", "progress:0"}));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    const QString file = v->resultDbPath();
    // The result file sits in the data directory with a "~~" prefix and an .mdb suffix. The
    // failed-build test looks for leftovers by that prefix.
    EXPECT_TRUE(file.startsWith(dataDir() + QStringLiteral("~~"))) << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".mdb")));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(gridJobs(*v), jobs(QStringLiteral("WHERE STATUS = 0 ORDER BY JOB")));

    m_shell.log.clear();
    v->status = 1;
    // A later Apply runs only buildResult's two steps and keeps the same file.
    ASSERT_TRUE(v->apply());
    EXPECT_EQ(m_shell.log, (QStringList{"min:1", "max:2", "status:Deleting table...", "progress:1",
                                        "status:Retrieving Relevant Jobs...", "progress:2", "status:", "progress:0"}));
    EXPECT_EQ(v->resultDbPath(), file);
    EXPECT_EQ(gridJobs(*v), (QStringList{"00001001", "00001002"}));

    // The shell's refresh re-reads what the last build left.
    db().exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = '00001012'"));
    // The stored query still reads the WORKJOBS rows from the last build, so job 00001012 stays
    // out of the grid.
    v->refreshOpenView();
    EXPECT_EQ(gridJobs(*v), (QStringList{"00001001", "00001002"}));

    // Closing the view deletes its result database.
    v.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ReportViewPattern, AResultFileThatCannotBeMadeFailsTheApplyAndTheNextApplyTriesAgain)
{
    // The data directory does not exist, so the result file cannot be made. This gives two boxes:
    // the database error in the blank-line form with the suite title, then kCreateFailure in the
    // single-break form with the program title.
    state().dataDir = path(QStringLiteral("missing/"));
    auto v = makeView();
    const QStringList messages = m_prompter.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error 3024: Path not found: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\n\n") + supportSentence())) << messages[0].toStdString();
    EXPECT_EQ(m_prompter.asked()[0].title, suiteTitle());
    EXPECT_EQ(messages[1], kCreateFailure + QStringLiteral("\n") + supportSentence());
    EXPECT_EQ(m_prompter.asked()[1].title, programTitle());
    EXPECT_EQ(m_prompter.asked()[1].icon, Prompter::Icon::Warning);
    EXPECT_EQ(v->resultDbPath(), QString());
    EXPECT_EQ(v->gridModel()->rowCount(), 0);

    // With the directory restored, the next Apply runs the full four-step first build and fills
    // the grid with 10 jobs.
    state().dataDir = dataDir();
    m_shell.log.clear();
    ASSERT_TRUE(v->apply());
    EXPECT_EQ(m_shell.log.mid(0, 3), (QStringList{"min:1", "max:4", "status:Creating result file..."}));
    EXPECT_TRUE(QFileInfo::exists(v->resultDbPath()));
    EXPECT_EQ(v->gridModel()->rowCount(), 10);
}

TEST_F(ReportViewPattern, AFailedFirstBuildDeletesItsFileAndTheNextApplyStartsAfresh)
{
    ProbeView::Options o;
    // attachTables fails on every first build. The result is one box in the single-break step
    // form, with no file left behind.
    o.attachOutcome = Outcome::failed(3000, QStringLiteral("no links today"));
    auto v = makeView(o);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Error 3000: no links today\n") + supportSentence());
    // The half-made file is gone, and no step is left showing.
    EXPECT_EQ(v->resultDbPath(), QString());
    EXPECT_TRUE(QDir(dataDir()).entryList({QStringLiteral("~~*")}, QDir::Files).isEmpty());
    EXPECT_EQ(m_shell.log.mid(m_shell.log.size() - 2), (QStringList{"status:", "progress:0"}));

    // The next Apply starts the first build again.
    m_shell.log.clear();
    // apply returns false. The first build starts again, fails again and adds a second message,
    // and still no path is kept.
    EXPECT_FALSE(v->apply());
    EXPECT_EQ(m_shell.log.mid(0, 3), (QStringList{"min:1", "max:4", "status:Creating result file..."}));
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_EQ(v->resultDbPath(), QString());
}

TEST_F(ReportViewPattern, KeysActOnlyWithoutShiftCtrlAndAltAndAreConsumedWhenTheyAct)
{
    auto v = makeView();
    KeyRecorder rec;
    v->edit->installEventFilter(&rec);
    v->edit->setFocus();
    ToolbarLayout *bar = v->toolBar();

    // Each combination must pass through to the edit box. A modifier keeps F3, F4, F5 and F9 from
    // acting, and plain F6 is not one of the view's keys.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool consumed;
    } passing[] = {
        {Qt::Key_F3, Qt::ShiftModifier, false}, {Qt::Key_F4, Qt::ControlModifier, false},
        {Qt::Key_F5, Qt::ControlModifier, false}, {Qt::Key_F9, Qt::AltModifier, false},
        {Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier, false}, {Qt::Key_F6, Qt::NoModifier, false},
    };
    for (const auto &k : passing) {
        rec.keys.clear();
        QTest::keyClick(v->edit, k.key, k.mods);
        // The key reaches the box (after the modifier keys themselves).
        ASSERT_FALSE(rec.keys.isEmpty());
        EXPECT_EQ(rec.keys.last(), int(k.key)) << "key " << k.key << " mods " << int(k.mods);
    }
    // None of the passing keys changed the toolbar, ran the report or asked anything.
    EXPECT_TRUE(bar->isChecked(0));
    EXPECT_FALSE(bar->isChecked(1));
    EXPECT_EQ(v->prepared, 0);
    EXPECT_TRUE(m_prompter.asked().isEmpty());

    rec.keys.clear();
    QTest::keyClick(v->edit, Qt::Key_F3); // PREVIEW already checked: stays so
    EXPECT_TRUE(bar->isChecked(0));
    EXPECT_FALSE(bar->isChecked(1));
    // F4 checks PRINTER (button 1) and unchecks PREVIEW (button 0). F3 then reverses both.
    QTest::keyClick(v->edit, Qt::Key_F4);
    EXPECT_FALSE(bar->isChecked(0));
    EXPECT_TRUE(bar->isChecked(1));
    QTest::keyClick(v->edit, Qt::Key_F3);
    EXPECT_TRUE(bar->isChecked(0));
    EXPECT_FALSE(bar->isChecked(1));

    // The print dialog is answered false. F9 must still ask it exactly once.
    m_prompter.answerPrint(false);
    QTest::keyClick(v->edit, Qt::Key_F9);
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked()[0].kind, QStringLiteral("print"));

    // F5 runs the report (here into the preview window).
    QTest::keyClick(v->edit, Qt::Key_F5);
    EXPECT_EQ(v->prepared, 1);
    EXPECT_TRUE(v->lastRun.preview);
    QPrintPreviewDialog *preview = v->reportControl().previewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Probe"));
    preview->close();
    // No acting key reached the edit box since rec was last cleared, so each was consumed.
    EXPECT_TRUE(rec.keys.isEmpty());
}

TEST_F(ReportViewPattern, AShortcutOfTheMainWindowDoesNotTakeTheViewsKeys)
{
    // The main window owns an F5 shortcut in window context. F5 pressed in the view must run the
    // report and leave the shortcut unfired.
    QWidget main;
    auto *shortcut = new QAction(&main);
    shortcut->setShortcut(QKeySequence(Qt::Key_F5));
    shortcut->setShortcutContext(Qt::WindowShortcut);
    main.addAction(shortcut);
    int fired = 0;
    QObject::connect(shortcut, &QAction::triggered, [&] { ++fired; });
    auto *v = new ProbeView(ProbeOptions(), &main);
    (new QVBoxLayout(&main))->addWidget(v);
    main.resize(800, 500);
    main.show();
    QApplication::setActiveWindow(&main);
    // The printer is chosen and its output file set, so the PDF's existence shows that F5 ran the
    // report.
    v->choosePrinter();
    v->reportControl().printer()->setOutputFileName(pdf());
    v->edit->setFocus();

    QTest::keyClick(v->edit, Qt::Key_F5);
    EXPECT_EQ(v->prepared, 1);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(QFileInfo::exists(pdf()));
}

TEST_F(ReportViewPattern, ToolsSwitchTheDestinationFacesAndRunTheReport)
{
    auto v = makeView();
    ToolbarLayout *bar = v->toolBar();

    bar->click(QStringLiteral("PREVIEW")); // already checked
    EXPECT_TRUE(v->previewChecked());
    bar->click(QStringLiteral("PRINTER"));
    EXPECT_FALSE(v->previewChecked());
    EXPECT_TRUE(bar->isChecked(1));

    // With neither tool checked the report goes to the printer.
    bar->setChecked(1, false);
    v->reportControl().printer()->setOutputFileName(pdf());
    bar->click(QStringLiteral("RUN"));
    EXPECT_EQ(v->prepared, 1);
    EXPECT_FALSE(v->lastRun.preview);
    // The run's first data file is the result database.
    EXPECT_EQ(v->lastRun.dataFiles.value(0), v->resultDbPath());
    EXPECT_EQ(v->reportControl().destination(), report::ReportControl::Destination::Printer);

    m_prompter.answerPrint(false);
    // SETUP asks the print dialog, which is answered false here.
    bar->click(QStringLiteral("SETUP"));
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked()[0].kind, QStringLiteral("print"));

    // BYJOB shows the form and hides the grid; BYCUST the reverse.
    EXPECT_FALSE(v->formFace->isVisible());
    bar->click(QStringLiteral("BYJOB"));
    EXPECT_TRUE(v->formFace->isVisible());
    EXPECT_FALSE(v->grid()->isVisible());
    // A second click on BYJOB keeps the form face shown.
    bar->click(QStringLiteral("BYJOB"));
    EXPECT_TRUE(v->formFace->isVisible());
    bar->click(QStringLiteral("BYCUST"));
    EXPECT_FALSE(v->formFace->isVisible());
    EXPECT_TRUE(v->grid()->isVisible());
    EXPECT_TRUE(v->ownTools.isEmpty());
}

TEST_F(ReportViewPattern, TheReportReadsTheResultDatabaseAndOpensOverTheMainWindow)
{
    auto v = makeView();
    v->choosePrinter();
    v->reportControl().printer()->setOutputFileName(pdf());
    v->runReport();
    // The first page carries the title, the jobs in key order and a count of 10. Job 00001001 is
    // absent because it has status 1, not the default 0.
    const QString p = test::pdfPages(pdf()).value(0);
    EXPECT_EQ(test::lineWith(p, QStringLiteral("Probe Jobs")), QStringLiteral("Probe Jobs"));
    EXPECT_LT(p.indexOf(QStringLiteral("00001003")), p.indexOf(QStringLiteral("00001012")));
    EXPECT_EQ(p.indexOf(QStringLiteral("00001001")), -1);
    EXPECT_EQ(test::lineWith(p, QStringLiteral("probe jobs")), QStringLiteral("10 probe jobs"));
    EXPECT_EQ(m_prompter.messages(), QStringList());

    // The report window's place: over the main window (x never below 0), or
    // maximised with it.
    report::WindowPlacement at = v->reportControl().windowPlacement();
    EXPECT_EQ(at.state, report::WindowState::Normal);
    // The report window takes the main window's rectangle. After the main window moves to x=-40,
    // the left edge is held at 0.
    EXPECT_EQ(QRect(at.left, at.top, at.width, at.height), QRect(100, 50, 900, 600));
    m_shell.window.move(-40, 50);
    v->runReport();
    at = v->reportControl().windowPlacement();
    EXPECT_EQ(QRect(at.left, at.top, at.width, at.height), QRect(0, 50, 900, 600));
    // A maximised main window gives a maximised report window.
    m_shell.window.setWindowState(Qt::WindowMaximized);
    v->runReport();
    EXPECT_EQ(v->reportControl().windowPlacement().state, report::WindowState::Maximized);
}

TEST_F(ReportViewPattern, ThePrintScopeQuestionChoosesTheItemAllOrNothing)
{
    auto v = makeView();
    // With askScope on, prepareReport asks the scope question on each run.
    v->askScope = true;
    v->choosePrinter();
    v->reportControl().printer()->setOutputFileName(pdf());

    // Without the shell's dialog nothing is asked: the selected item prints.
    v->runReport();
    // With no asker installed the answer is ScopeSelected, so only job 00001003 prints and the
    // count reads 1.
    EXPECT_EQ(v->scope, ScopeSelected);
    EXPECT_EQ(test::lineWith(test::pdfPages(pdf()).value(0), QStringLiteral("probe jobs")), QStringLiteral("1 probe jobs"));

    QStringList asked;
    int answer = ScopeCancelled;
    // The asker records its five arguments and returns the current answer. The instructions
    // argument arrives empty.
    installPrintScopeAsker([&](const QString &caption, const QString &variable, const QString &variables,
                               const QString &selected, const QString &instructions) {
        asked = {caption, variable, variables, selected, instructions};
        return answer;
    });
    // The PDF is removed first so that the cancelled run shows no file, even though prepareReport
    // ran and prepared is 2.
    QFile::remove(pdf());
    v->runReport();
    EXPECT_EQ(asked, (QStringList{"Select Job", "Job", "Jobs", "00001003", ""}));
    EXPECT_FALSE(QFileInfo::exists(pdf()));
    EXPECT_EQ(v->prepared, 2);

    // ScopeAll leaves the selection formula empty, so all 10 jobs print.
    answer = ScopeAll;
    v->runReport();
    EXPECT_EQ(test::lineWith(test::pdfPages(pdf()).value(0), QStringLiteral("probe jobs")), QStringLiteral("10 probe jobs"));
}

TEST_F(ReportViewPattern, AMissingLayoutIsReportedAndTheKeysStillWork)
{
    ProbeView::Options o;
    // An unreadable layout gives one message and no bands. F3 then does not turn preview on, so F5
    // still prints to the PDF.
    o.layout = QStringLiteral("Nope.tb");
    auto v = makeView(o);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("The toolbar layout \"Nope.tb\" cannot be read: ")));
    EXPECT_EQ(v->toolBar()->bandCount(), 0);
    v->reportControl().printer()->setOutputFileName(pdf());
    QTest::keyClick(v->edit, Qt::Key_F3);
    QTest::keyClick(v->edit, Qt::Key_F5);
    EXPECT_EQ(v->prepared, 1);
    EXPECT_FALSE(v->lastRun.preview);
    EXPECT_TRUE(QFileInfo::exists(pdf()));
}

TEST_F(ReportViewPattern, AMainDatabaseThatCannotBeOpenedIsReportedAtLoad)
{
    // The main database path points at a missing file and the open database is dropped. The load
    // reports this in the blank-line form, the first build fails in the single-break form, and a
    // result file still exists.
    state().dbPath = path(QStringLiteral("gone/hvdata.mdb"));
    state().db.reset(); // start-up could not open it
    auto v = makeView();
    const QStringList messages = m_prompter.messages();
    ASSERT_EQ(messages.size(), 2);
    // The load's test of the main database, then the first build.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("\n\n") + supportSentence()));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("\n") + supportSentence()));
    EXPECT_TRUE(QFileInfo::exists(v->resultDbPath()));
}

} // namespace
