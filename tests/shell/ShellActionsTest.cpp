// The main window's actions: pick slip, repair on demand, web page, registration.
#include "DialogFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramEnd.h"
#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/files/OfdLock.h"
#include "shell/AccessGuard.h"
#include "viewkit/LookupDialog.h"
#include "shell/ShellActions.h"
#include "viewkit/ViewRegistry.h"
#include "platform/report/ReportRun.h"
#include "platform/report/TemplateInstall.h"
#include "PdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace dk;
using namespace dk::shell;

namespace {

using test::whenShown;

// The hooks record the timer and home steps into m_shell.log, so tests can check the order of
// steps. The pick-slip hook starts empty, so printing reports the report as unavailable until a
// test installs one.
class ShellActionsTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        auto &h = actionHooks();
        h.setRefreshTimerEnabled = [this](bool on) { m_shell.log << QStringLiteral("timer:%1").arg(on ? "on" : "off"); };
        h.showHomeState = [this] { m_shell.log << QStringLiteral("home"); };
        h.printPickSlip = {};
    }
    // The hooks are reset so that no later test sees lambdas capturing this fixture.
    void TearDown() override
    {
        actionHooks() = ActionHooks{};
        ShellTest::TearDown();
    }
    // Installs an asker that logs the level it is asked for, as "asked:secondary" or
    // "asked:master", and answers `yes`.
    void grant(bool yes)
    {
        installAccessAsker([this, yes](AccessLevel level) {
            m_shell.log << QStringLiteral("asked:%1").arg(level == AccessLevel::Secondary ? "secondary" : "master");
            return yes;
        });
    }
    // The log without the status and progress lines of the lookup.
    QStringList steps() const
    {
        QStringList out;
        for (const QString &l : m_shell.log)
            if (!l.startsWith("progress"))
                out << l;
        return out;
    }
};

// A refused code ends the repair right after the access check: no timer change and no question.
TEST_F(ShellActionsTest, RepairRefusedCodeDoesNothing)
{
    grant(false);
    startRepair(true);
    EXPECT_EQ(steps(), QStringList{"asked:secondary"});
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

// The refresh timer is stopped before the question and restarted after the answer No, and no
// status line is shown for a repair that does not run.
TEST_F(ShellActionsTest, RepairAnsweredNoLeavesTheViews)
{
    grant(true);
    m_prompter.answer(Prompter::Answer::No);
    startRepair(true);
    EXPECT_EQ(steps(), (QStringList{"asked:secondary", "timer:off", "timer:on"})) << "nothing said of a repair that does not run";
    ASSERT_EQ(m_prompter.asked().size(), 1);
    const auto &q = m_prompter.asked().first();
    EXPECT_EQ(q.title, "Halvorsten Tamberlund");
    EXPECT_EQ(q.buttons, Prompter::Buttons::YesNo);
    EXPECT_EQ(q.icon, Prompter::Icon::Information);
    EXPECT_EQ(q.text,
              "The system will attempt to repair the specified data file.\n\n"
              "Please make sure that all users are not logged in or using the system.\n"
              "Any forms you have open will also be closed.\n"
              "Any users using the system will prevent the repair of this file.\n\n"
              "Proceed with repair?");
}

TEST_F(ShellActionsTest, RepairAnsweredYesClosesEverythingThenRepairs)
{
    // The shared database is opened first, so the repair has a connection to close and open again;
    // a JOBLOG count of 12 afterwards shows the data is still readable.
    state().db = db::Database::open(dbPath());
    grant(true);
    m_prompter.answer(Prompter::Answer::Yes);
    QStringList whenAsked;
    // The callback runs when the question is asked, capturing the steps up to that moment.
    m_prompter.onNext([&] { whenAsked = steps(); });
    startRepair(true);
    EXPECT_EQ(whenAsked, (QStringList{"asked:secondary", "timer:off"})) << "the status line waits for the answer";
    EXPECT_EQ(steps(), (QStringList{"asked:secondary", "timer:off", "unloadAllForms", "home", "hideViews",
                                    "status:Repairing data files...", "status:", "timer:on"}));
    EXPECT_GE(m_prompter.messages().size(), 2) << "the repair reports its own outcome";
    ASSERT_TRUE(state().db && state().db->isOpen()) << "the shared database is open again";
    EXPECT_EQ(state().db->scalar("SELECT COUNT(*) FROM JOBLOG").toInt(), 12);
}

// The box that tells what the repair did comes up once the program no
// longer looks busy: the normal pointer, and nothing left on the status line.
TEST_F(ShellActionsTest, TheRepairsOutcomeIsToldWithTheNormalPointerAndAClearStatusLine)
{
    // Answers and callbacks pair with prompts in order. The question gets Yes with no callback,
    // and the outcome box gets Ok with a callback that records the pointer and the last status
    // text as they are while that box is up.
    state().db = db::Database::open(dbPath());
    grant(true);
    m_prompter.answer(Prompter::Answer::Yes);
    m_prompter.onNext(nullptr);
    m_prompter.answer(Prompter::Answer::Ok);
    bool waitCursor = true;
    QString status = QStringLiteral("(none)");
    m_prompter.onNext([&] {
        waitCursor = QApplication::overrideCursor() != nullptr;
        const QStringList said = m_shell.entries(QStringLiteral("status:"));
        // The status text is whatever follows "status:" in the last status entry, or "(none)" when
        // there is no entry.
        status = said.isEmpty() ? QStringLiteral("(none)") : said.last().mid(int(qstrlen("status:")));
    });
    startRepair(true);
    ASSERT_EQ(m_prompter.messages().size(), 2);
    EXPECT_TRUE(m_prompter.messages()[1].startsWith(QStringLiteral("Data files successfully repaired.")));
    EXPECT_FALSE(waitCursor) << "the wait cursor shows over the outcome";
    EXPECT_EQ(status.toStdString(), "") << "the status line still speaks of the repair";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_TRUE(state().db && state().db->isOpen()) << "the shared database is open again";
}

// Another station takes the file alone between the repair and the opening
// of the shared connection again: the user is told why the program cannot
// go on and chooses to try again or to end it, never left in it without
// its database.
TEST_F(ShellActionsTest, ARepairAfterWhichTheDatabaseCannotBeOpenedAgainAsksToRetryOrEnd)
{
    // Both answers run in one loop; each pass clears the prompter, resets the end count and
    // reopens the database. The three prompts are the question (Yes), the repair's outcome (Ok)
    // and the failure to reopen (Retry or Cancel).
    int ends = 0;
    setProgramEndHandler([&] { ++ends; });
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    grant(true);
    for (const Prompter::Answer answer : {Prompter::Answer::Retry, Prompter::Answer::Cancel}) {
        SCOPED_TRACE(answer == Prompter::Answer::Retry ? "retried" : "cancelled");
        m_prompter.clear();
        ends = 0;
        state().db = db::Database::open(dbPath());
        files::LockFile otherStation;
        m_prompter.answer(Prompter::Answer::Yes);
        m_prompter.onNext(nullptr);
        m_prompter.answer(Prompter::Answer::Ok); // the repair's own outcome
        // The lock is taken exclusively while the outcome box is up, between the repair and the
        // reopening, so the reopen fails as if another station held the file.
        m_prompter.onNext([&] { ASSERT_TRUE(otherStation.acquire(db::Database::lockFilePath(dbPath()), files::OfdLock::Kind::Exclusive)); });
        m_prompter.answer(answer);
        // The lock is released while the third box is up, so that Retry finds the file free.
        m_prompter.onNext([&] { otherStation.release(); });
        startRepair(true);

        ASSERT_EQ(m_prompter.asked().size(), 3) << m_prompter.lastMessage().toStdString();
        EXPECT_TRUE(m_prompter.messages()[1].startsWith(QStringLiteral("Data files successfully repaired.")));
        const auto &box = m_prompter.asked()[2];
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("The database could not be opened again: Error "))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QStringLiteral("opened exclusively by another user"))) << box.text.toStdString();
        EXPECT_EQ(box.buttons, Prompter::Buttons::RetryCancel);
        EXPECT_EQ(box.icon, Prompter::Icon::Critical);
        QFile log(state().errorLog);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The failed reopen is written to the error log set above, tagged "(OpenSharedDatabase)".
        EXPECT_TRUE(log.readAll().contains("(OpenSharedDatabase)"));
        if (answer == Prompter::Answer::Retry) {
            ASSERT_TRUE(state().db && state().db->isOpen());
            EXPECT_EQ(state().db->scalar("SELECT COUNT(*) FROM JOBLOG").toInt(), 12);
            EXPECT_EQ(ends, 0);
        } else {
            // Cancel leaves no database and calls the end handler exactly once.
            EXPECT_FALSE(state().db);
            EXPECT_EQ(ends, 1);
        }
    }
    setProgramEndHandler({});
}

// A repair after an import (false) asks neither for access nor for confirmation.
TEST_F(ShellActionsTest, RepairAfterAnImportAsksNothing)
{
    grant(false);
    startRepair(false);
    EXPECT_EQ(steps(), (QStringList{"timer:off", "status:Repairing data files...", "status:", "timer:on"}));
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(ShellActionsTest, PickSlipAsksForTheJob)
{
    QStringList printed;
    // With no print hook installed, accepting job 00001005 produces only the message that the
    // report is not available.
    whenShown<viewkit::LookupDialog>([](viewkit::LookupDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Print Pick Slip");
        EXPECT_EQ(d->optSearchBy[1]->text(), "By Job Desc");
        QTest::keyClicks(d->cboSearch[0], "00001005");
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    printPickSlip();
    EXPECT_EQ(m_prompter.messages(), QStringList{"The pick slip report is not available."});

    actionHooks().printPickSlip = [&printed](const QString &db, const QString &job) { printed << db << job; };
    // OK clicked without typing takes the first job the dialog shows, 00001001, and the hook
    // receives the database path before the job.
    whenShown<viewkit::LookupDialog>([](viewkit::LookupDialog *d) { QTest::mouseClick(d->btnAction[0], Qt::LeftButton); });
    printPickSlip();
    EXPECT_EQ(printed, (QStringList{dbPath(), "00001001"}));

    // Escape cancels the dialog, so `printed` keeps its two entries from before.
    whenShown<viewkit::LookupDialog>([](viewkit::LookupDialog *d) { QTest::keyClick(d->cboSearch[0], Qt::Key_Escape); });
    printPickSlip();
    EXPECT_EQ(printed.size(), 2);
}

// OK and a double-click on the list take the job the dialog's box names: a
// number typed without Enter (the moment the dialog is up, over the first
// job it shows) is looked up as Enter looks it up first. A number of no job
// beeps, stays in the box selected, and the dialog stays up with nothing
// printed; Esc then ends it.
TEST_F(ShellActionsTest, PickSlipPrintsTheJobTheBoxNames)
{
    QStringList printed;
    actionHooks().printPickSlip = [&printed](const QString &, const QString &job) { printed << job; };
    enum class Choose { Ok, DoubleClick };
    const struct {
        const char *typed;
        Choose choose;
        const char *job; // printed; null: none is
    } cases[] = {
        {"1006", Choose::Ok, "00001006"},
        {"1007", Choose::DoubleClick, "00001007"},
        {"00009999", Choose::Ok, nullptr},
        {"9999", Choose::DoubleClick, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.choose == Choose::Ok ? ", then OK" : ", then a double-click on the list"));
        printed.clear();
        bool stayedUp = false;
        QString heldText, selected;
        whenShown<viewkit::LookupDialog>([&](viewkit::LookupDialog *d) {
            ASSERT_EQ(d->cboSearch[0]->currentText(), QStringLiteral("00001001"));
            // Text typed without Enter lands over the selected first job. A number that belongs to
            // no job should leave the dialog up with the text held and fully selected.
            test::WidgetDriver::typeHere(QString::fromLatin1(c.typed));
            if (c.choose == Choose::Ok)
                QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
            else
                test::doubleClick(d->grdView, d->grdView->currentIndex()); // the row the grid still highlights
            // Lets queued events run before the dialog's state is read.
            test::WidgetDriver::settle();
            stayedUp = d->isVisible();
            heldText = d->cboSearch[0]->currentText();
            selected = d->cboSearch[0]->lineEdit()->selectedText();
            // Escape closes a dialog that stayed up, so that printPickSlip returns.
            if (stayedUp)
                test::WidgetDriver::press(Qt::Key_Escape);
        });
        printPickSlip();
        EXPECT_EQ(printed, c.job ? QStringList{QString::fromLatin1(c.job)} : QStringList());
        EXPECT_EQ(stayedUp, !c.job);
        if (!c.job) {
            EXPECT_EQ(heldText, QString::fromLatin1(c.typed));
            EXPECT_EQ(selected, heldText);
        }
        EXPECT_TRUE(m_prompter.messages().isEmpty());
    }
}

TEST_F(ShellActionsTest, PickSlipPrintsTheJobItsClientAndTheStockToPick)
{
    // Installs the report templates in the database's folder. The run then prints to a PDF file
    // with no preview, and its selection formula limits the report to the one job.
    ASSERT_EQ(report::installReportTemplates(QFileInfo(dbPath()).absolutePath()).message(), QString());
    report::ReportControl control;
    control.printer()->setOutputFormat(QPrinter::PdfFormat);
    control.printer()->setOutputFileName(path("slip.pdf"));
    report::ReportRun run = pickSlipRun(dbPath(), QStringLiteral("00001005"));
    run.preview = false;
    EXPECT_EQ(run.selectionFormula, QStringLiteral("{JobLog.JOB} = '00001005'"));
    ASSERT_EQ(report::runReport(control, run).message(), QString());
    const QStringList pages = test::pdfPages(path("slip.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages.first();
    EXPECT_TRUE(page.contains("Short Form Work Order / Pick Slip"));
    EXPECT_TRUE(page.contains("Job 00001005"));
    EXPECT_TRUE(test::lineWith(page, "Client:").contains("O'Brien & Sons")) << page.toStdString();
    EXPECT_TRUE(test::lineWith(page, "0901").contains("#10 ENVELOPE"));
    EXPECT_TRUE(page.contains("#10 envelopes with return address"));
    // The page holds only job 00001005, so the neighbouring job 00001004 must not appear.
    EXPECT_FALSE(page.contains("00001004"));
}

TEST_F(ShellActionsTest, PickSlipWithNoJobsShowsNothing)
{
    { auto db = db::Database::open(dbPath()); db->exec("DELETE FROM JOB"); db->exec("DELETE FROM JOBLOG"); }
    test::failIfShown();
    printPickSlip();
    EXPECT_TRUE(m_prompter.messages().isEmpty());
}

// A launcher whose calls all fail: start fails with an empty message, while open records the
// target and fails with "no browser".
class FailingLauncher : public Launcher {
public:
    Outcome start(const QString &, const QStringList &) override { return Outcome::failed(QString()); }
    Outcome open(const QString &target) override
    {
        opened << target;
        return Outcome::failed(QStringLiteral("no browser"));
    }
    QStringList opened;
};

TEST_F(ShellActionsTest, WebPage)
{
    // With no WebSite setting, the fixture launcher is asked to open the default site.
    openWebSite();
    EXPECT_EQ(m_launcher.opened(), QStringList{"https://www.halvorsten.com/"});
    EXPECT_TRUE(m_prompter.messages().isEmpty());

    m_settings->put("Dravick/WebSite", "https://maker.example/");
    FailingLauncher failing;
    // When the stored site fails to open, the user gets a warning box with the program's title.
    // m_launcher is installed again afterwards, so the failing launcher is not used beyond this
    // test.
    installLauncher(&failing);
    openWebSite();
    EXPECT_EQ(failing.opened, QStringList{"https://maker.example/"});
    EXPECT_EQ(m_prompter.messages(), QStringList{"Unable to launch Web Browser"});
    EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning);
    EXPECT_EQ(m_prompter.asked().last().title, "Halvorsten Tamberlund - Dravick");
    installLauncher(&m_launcher);
}

TEST_F(ShellActionsTest, RegisteredByListBarKey)
{
    auto &r = viewkit::ViewRegistry::instance();
    r.clear();
    // Registers the four actions under their list-bar keys. The REPAIR action asks for secondary
    // access, and refusing access ends it there, as in RepairRefusedCodeDoesNothing. The registry
    // is cleared at the end.
    registerShellActions();
    for (const char *key : {"PICKSLIP", "REPAIR", "PWD", "WEB"})
        EXPECT_TRUE(bool(r.action(key))) << key;
    grant(false);
    r.action("REPAIR")();
    EXPECT_EQ(steps(), QStringList{"asked:secondary"});
    r.clear();
}

} // namespace
