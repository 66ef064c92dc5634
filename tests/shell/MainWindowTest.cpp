// The main window: list bar, access guard, dispatch, home state, timers,
// help and the end of the program.
#include "ShellFixture.h"
#include "TextFit.h"
#include "Waits.h"

#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "shell/AboutBox.h"
#include "shell/DosRefresh.h"
#include "shell/HelpWindow.h"
#include "shell/HomePanel.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"
#include "shell/ShellViews.h"
#include "shell/Splash.h"
#include "shell/StatusPanel.h"
#include "shell/ViewHost.h"
#include "viewkit/ViewRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace dk;
using namespace dk::shell;
using dk::test::FakeView;
using dk::test::ShellTest;

namespace {

class MainWindowTest : public ShellTest {
protected:
    // Null until start() runs; every helper below except addView reads it, so each test calls
    // start() before using them.
    MainWindow *w = nullptr;
    // Filled by the views addView builds and by TickRefresh once it is pointed here; tests read
    // entries such as "made EMPL", "gone DEPTS" and "refresh TIMECARD", and clear it between
    // phases so later checks see only new entries.
    QStringList log;

    // Tests register the views and actions their list bar should show before calling this.
    void start() { w = startMainWindow(); ASSERT_TRUE(w); }
    // refreshOrder defaults to -1; the timer tests give TIMECARD 6, and only TIMECARD is refreshed
    // after a committed load, while DEPTS at -1 is left alone.
    void addView(const QString &key, const QString &title, int refreshOrder = -1)
    {
        // The factory captures this and the key, so each view it builds writes to the fixture's
        // log; testPlace(key) supplies the list-bar placement.
        viewkit::ViewRegistry::instance().addView(
            {key, title, refreshOrder, [this, key] { return new FakeView(key, &log); }, testPlace(key)});
    }
    // Returns the window's view for the key cast to FakeView; the cast yields null for a view of
    // any other type.
    FakeView *view(const QString &key) const { return qobject_cast<FakeView *>(w->openView(key)); }
    // Searches every button under the list bar, at any depth, by exact text; the first match wins,
    // and null means no button has that caption.
    QAbstractButton *groupHeader(const QString &caption) const
    {
        for (auto *b : w->listBar()->findChildren<QAbstractButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }
    // A real mouse click runs the same path a user takes, including the access check on guarded
    // groups.
    void clickGroup(const QString &caption)
    {
        QAbstractButton *b = groupHeader(caption);
        ASSERT_TRUE(b) << caption.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void clickItem(const QString &key) { clickListItem(w, key); }
};

// Registration order is scrambled on purpose: Data Files still reads DEPTS, EMPL, PWD because the
// items follow their slot numbers 0, 2 and 5, not the order they were added.
TEST_F(MainWindowTest, TheListBarHoldsTheSixGroupsAndTheItemsTheRegistryPlacesInThem)
{
    namespace lb = viewkit::listbar;
    auto &r = viewkit::ViewRegistry::instance();
    // Views and actions, registered out of their order, one of them in no group.
    r.addView({QStringLiteral("EMPL"), QStringLiteral("Employees"), -1, [] { return new FakeView(QStringLiteral("EMPL")); },
               {lb::DataFiles, 2, QStringLiteral("Employees"), QStringLiteral("EMPLOYEES")}});
    // An action takes a slot in a group just as a view does; here it sits after both views at slot
    // 5.
    r.addAction(QStringLiteral("PWD"), [] {}, {lb::DataFiles, 5, QStringLiteral("Passwords"), QStringLiteral("PASSWORDS")});
    r.addView({QStringLiteral("DEPTS"), QStringLiteral("Departments"), -1, [] { return new FakeView(QStringLiteral("DEPTS")); },
               {lb::DataFiles, 0, QStringLiteral("Departments"), QStringLiteral("DEPTS")}});
    // Registered with no placement, so no list-bar item is made for it, as the check on TECH
    // shows.
    r.addView({QStringLiteral("TECH"), QStringLiteral("Technical Support"), -1, [] { return new FakeView(QStringLiteral("TECH")); }});
    // The item text comes from the placement ("Integrated Invoices"), not from the view title
    // ("Integrated Invoicing").
    r.addView({QStringLiteral("INTINV"), QStringLiteral("Integrated Invoicing"), -1, [] { return new FakeView(QStringLiteral("INTINV")); },
               {lb::WorkInProgress, 3, QStringLiteral("Integrated Invoices"), QStringLiteral("INTINV")}});
    start();
    ListBar *bar = w->listBar();
    // Six groups exist although only two receive items; the other four come with the window
    // itself.
    ASSERT_EQ(bar->groupCount(), 6);
    const QStringList captions = {"Main", "Order Entry", "Reports", "Data Files", "Production", "Work In Prog"};
    // The last group has an empty key, unlike the other five.
    const QStringList keys = {"MAIN", "OE", "REPORTS", "FILES", "PRODREPORTS", ""};
    const QList<QStringList> items = {{}, {}, {}, {"DEPTS", "EMPL", "PWD"}, {}, {"INTINV"}};
    for (int g = 0; g < 6; ++g) {
        EXPECT_EQ(bar->groupCaption(g), captions[g]);
        EXPECT_EQ(bar->groupKey(g), keys[g]);
        EXPECT_EQ(bar->itemKeys(g), items[g]) << g;
    }
    EXPECT_EQ(bar->findItem(QStringLiteral("TECH")), nullptr);
    EXPECT_EQ(bar->findItem(QStringLiteral("INTINV"))->text(), QStringLiteral("Integrated Invoices"));
    EXPECT_EQ(bar->findItem(QStringLiteral("EMPL"))->data(ListBar::PictureRole).toString(), QStringLiteral("EMPLOYEES"));
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(MainWindowTest, EveryGroupCaptionIsReadWholeAtTheSmallestWindowSize)
{
    start();
    // Asking for less than the minimum leaves the window at 626 by 480.
    w->resize(100, 100);
    w->show();
    QApplication::processEvents();
    ASSERT_EQ(w->size(), QSize(626, 480));
    // A view that asks for much of the width leaves the list bar at its least.
    auto *splitter = w->findChild<QSplitter *>(QStringLiteral("Splitter"));
    ASSERT_TRUE(splitter);
    // Giving all the width to the second pane squeezes the list bar down to its minimum width.
    splitter->setSizes({0, 10000});
    QApplication::processEvents();
    EXPECT_EQ(w->listBar()->width(), w->listBar()->minimumWidth());
    // cutTexts lists texts that do not fit their widget; joining them makes a failure print every
    // clipped caption, and an empty string means none is clipped.
    EXPECT_EQ(test::cutTexts(w->listBar()).join(QLatin1Char('\n')).toStdString(), "");
    // Only direct children are counted, which are the six group headers and not the item buttons
    // inside them.
    EXPECT_EQ(w->listBar()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly).size(), 6);
}

TEST_F(MainWindowTest, DataFilesAndOrderEntryAskTheMasterCodeEveryTime)
{
    start();
    ListBar *bar = w->listBar();
    // No answer is queued, so the check is refused; the one prompt asked is recorded in
    // m_accessAsked.
    clickGroup(QStringLiteral("Data Files")); // refused: back to Main
    EXPECT_EQ(m_accessAsked, QStringList{"Master"});
    EXPECT_EQ(bar->currentIndex(), 0);

    m_accessAnswers = {true};
    clickGroup(QStringLiteral("Data Files"));
    EXPECT_EQ(bar->currentIndex(), 3);
    // Clicking the header of the group already open is not an entry, so no second prompt is added.
    clickGroup(QStringLiteral("Data Files")); // already open: nothing asked
    EXPECT_EQ(m_accessAsked.size(), 2);

    // Reports, Production, Work In Prog and Main are entered with no prompt.
    clickGroup(QStringLiteral("Reports"));
    clickGroup(QStringLiteral("Production"));
    clickGroup(QStringLiteral("Work In Prog"));
    clickGroup(QStringLiteral("Main"));
    EXPECT_EQ(m_accessAsked.size(), 2);

    clickGroup(QStringLiteral("Reports"));
    m_accessAnswers = {false};
    clickGroup(QStringLiteral("Order Entry"));
    // A refusal returns to whichever group was open before, Reports (2) here, and not always to
    // Main.
    EXPECT_EQ(bar->currentIndex(), 2); // the previously open group
    m_accessAnswers = {true};
    clickGroup(QStringLiteral("Order Entry")); // asked again, nothing remembered
    EXPECT_EQ(bar->currentIndex(), 1);
    // Four prompts in all: Data Files refused and then accepted, and Order Entry refused and then
    // accepted.
    EXPECT_EQ(m_accessAsked, (QStringList{"Master", "Master", "Master", "Master"}));
}

TEST_F(MainWindowTest, ItemsHostTheirViewsRunTheirActionsOrDoNothingUntilRegistered)
{
    addView(QStringLiteral("DEPTS"), QStringLiteral("Departments"));
    int archived = 0;
    // The action counts its runs through a reference to the local counter.
    viewkit::ViewRegistry::instance().addAction(QStringLiteral("ARCHIVEJOBS"), [&] { ++archived; },
                                                testPlace(QStringLiteral("ARCHIVEJOBS")));
    start();

    clickItem(QStringLiteral("DEPTS"));
    // Choosing a view item sets the window title to the view's title.
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
    ASSERT_TRUE(view(QStringLiteral("DEPTS")));
    EXPECT_TRUE(view(QStringLiteral("DEPTS"))->isVisible());

    clickItem(QStringLiteral("ARCHIVEJOBS"));
    EXPECT_EQ(archived, 1);

    // A view not registered has no item, and its key does nothing.
    EXPECT_EQ(w->listBar()->findItem(QStringLiteral("WIPDUE")), nullptr);
    // chooseItem takes a key directly, the same dispatch the list bar uses.
    w->chooseItem(QStringLiteral("WIPDUE"));
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
    // Beyond the unchanged title, no prompt of any kind is shown for the unknown key.
    EXPECT_TRUE(m_prompter.asked().isEmpty());

    // HELP has no registered item here, yet the window answers it with a message box.
    w->chooseItem(QStringLiteral("HELP"));
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Help Not Available Now"));
    EXPECT_EQ(m_prompter.asked().last().title, QStringLiteral("Halvorsten Tamberlund - Dravick"));
}

TEST_F(MainWindowTest, ImportAndRefreshOfChosenItemsGoToTheDosRefreshWhenThereIsOne)
{
    // Records which hooks run; periodicRefresh reports nothing committed, and loadAtStartup
    // returns an empty result.
    struct Refresh : DosRefresh {
        QStringList calls;
        StartupResult loadAtStartup(SplashProgress &) override { return {}; }
        bool periodicRefresh() override { calls << "tick"; return false; }
        void refreshItems() override { calls << "items"; }
        void importDataFiles() override { calls << "import"; }
    } refresh;
    // Adds the window's own items, among them IMPORT, REFRESHITEMS, ABOUT, SYSINFO and SETTINGS.
    registerShellViews(viewkit::ViewRegistry::instance());
    start();
    // With no refresh installed, the click reaches nothing, so no "import" is recorded for it.
    clickItem(QStringLiteral("IMPORT")); // nothing installed: nothing happens
    installDosRefresh(&refresh);
    clickItem(QStringLiteral("IMPORT"));
    clickItem(QStringLiteral("REFRESHITEMS"));
    // Only the two clicks after installation are recorded, and the periodic hook never runs during
    // item clicks.
    EXPECT_EQ(refresh.calls, (QStringList{"import", "items"}));
}

TEST_F(MainWindowTest, FailingItemIsReportedAndLoggedAndTheWindowCarriesOn)
{
    // The action throws a database error carrying code 3024; the window catches it at the item
    // dispatch instead of letting it escape.
    viewkit::ViewRegistry::instance().addAction(
        QStringLiteral("PICKSLIP"), [] { throw db::DbError(3024, QStringLiteral("Could not find file")); },
        testPlace(QStringLiteral("PICKSLIP")));
    start();
    clickItem(QStringLiteral("PICKSLIP"));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Error 3024: Could not find file\n\nPlease Call")));
    // The log pads the code to six digits, so 3024 becomes 003024, and names the handler in
    // parentheses.
    EXPECT_TRUE(errorLog().contains(QStringLiteral("-  003024-Could not find file (frmDKMain.ListBar_ListItemClick)")));
    // The window stays up after the exception.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, HomeButtonHidesTheViewsKeepingThemAndTheirState)
{
    addView(QStringLiteral("EMPL"), QStringLiteral("Employees"));
    start();
    // One accepted answer, used by the Master code prompt on entering Data Files.
    m_accessAnswers = {true};
    clickGroup(QStringLiteral("Data Files"));
    clickItem(QStringLiteral("EMPL"));
    // Text typed into the view is the state that must survive hiding it.
    QTest::keyClicks(view(QStringLiteral("EMPL"))->edit, QStringLiteral("0042"));
    EXPECT_TRUE(w->homePanel()->isHidden() || !w->homePanel()->pictureShown());

    // The home button goes back to Main, shows the picture and hides the toolbar, but leaves open
    // views in place.
    QTest::mouseClick(w->mainButton(), Qt::LeftButton);
    EXPECT_EQ(w->title(), QStringLiteral("Welcome to Dravick"));
    EXPECT_EQ(w->listBar()->currentIndex(), 0);
    EXPECT_TRUE(w->homePanel()->isVisible());
    EXPECT_TRUE(w->homePanel()->pictureShown());
    EXPECT_FALSE(w->toolBar()->isVisible());
    // The view is still open, only hidden.
    ASSERT_TRUE(w->isOpen(QStringLiteral("EMPL")));
    EXPECT_FALSE(view(QStringLiteral("EMPL"))->isVisible());

    w->chooseItem(QStringLiteral("EMPL"));
    EXPECT_EQ(w->title(), QStringLiteral("Employees"));
    EXPECT_EQ(view(QStringLiteral("EMPL"))->edit->text(), QStringLiteral("0042"));
    // A single "made EMPL": choosing the item again reuses the hidden view instead of building a
    // new one.
    EXPECT_EQ(log.count(QStringLiteral("made EMPL")), 1);
}

TEST_F(MainWindowTest, LayoutFollowsTheWindowSizeDownToTheSmallestSize)
{
    start();
    // Two sizes above the minimum show that the layout follows each resize rather than a fixed
    // placement.
    for (const QSize size : {QSize(900, 700), QSize(700, 520)}) {
        w->resize(size);
        QApplication::processEvents();
        auto *titleBar = w->findChild<QFrame *>(QStringLiteral("lblTitle"));
        ASSERT_TRUE(titleBar);
        // the three buttons stand right-aligned, 100 twips (7 pixels) apart
        EXPECT_EQ(titleBar->contentsRect().right() - w->helpButton()->geometry().right(), 7);
        // QRect::right() is left plus width minus one, so the -1 turns the edge difference into a
        // count of the pixels between.
        EXPECT_EQ(w->helpButton()->geometry().left() - w->exitButton()->geometry().right() - 1, 7);
        EXPECT_EQ(w->exitButton()->geometry().left() - w->mainButton()->geometry().right() - 1, 7);
        HomePanel *home = w->homePanel();
        // A one-pixel tolerance allows for rounding when the width is odd.
        EXPECT_NEAR(home->mainLabel()->geometry().center().x(), home->width() / 2, 1);
        EXPECT_EQ(home->copyrightLabel()->geometry(), QRect(0, home->height() - home->copyrightLabel()->height(), home->width(),
                                                            home->copyrightLabel()->height()));
    }
    w->resize(100, 100);
    // At 15 twips per pixel, 626 times 15 is 9390 and 480 times 15 is 7200.
    EXPECT_EQ(w->size(), QSize(626, 480)); // 9390 by 7200 twips
}

TEST_F(MainWindowTest, SplashIsRemovedOnceAfterThreeSeconds)
{
    start();
    // The window starts this timer, and it is expected to be single-shot at 3000 ms.
    QTimer *t = w->splashTimer();
    EXPECT_EQ(t->interval(), 3000);
    EXPECT_TRUE(t->isSingleShot());
    EXPECT_TRUE(t->isActive());
    EXPECT_TRUE(shellState().splashUp);
    ASSERT_NE(currentSplash(), nullptr);
    // Restarting it at 1 ms removes the splash without waiting three seconds.
    t->start(1);
    // waitUntil runs events until the splash is gone, failing the assertion if it never goes.
    ASSERT_TRUE(test::waitUntil([] { return currentSplash() == nullptr; }));
    EXPECT_FALSE(shellState().splashUp);
    EXPECT_FALSE(t->isActive());
    // The minute refresh timer is running once the splash is gone.
    EXPECT_EQ(w->refreshTimer()->interval(), 60000);
    EXPECT_TRUE(w->refreshTimer()->isActive());
}

TEST_F(MainWindowTest, HelpButtonOpensTheHelpFileOrSaysHelpIsNotAvailable)
{
    addView(QStringLiteral("DEPTS"), QStringLiteral("Departments"));
    viewkit::ViewRegistry::instance().addView({QStringLiteral("OPN"), QStringLiteral("Operations"), -1, [this] {
        auto *v = new FakeView(QStringLiteral("OPN"), &log);
        v->help = 19;
        return v;
    }, testPlace(QStringLiteral("OPN"))});
    start();
    // No help file exists yet, so an information box is shown and no help window opens.
    QTest::mouseClick(w->helpButton(), Qt::LeftButton);
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Help Not Available at this time.\n\n"
                                                       "Please Call Halvorsten Technical Support\nat 1-800-555-0142 for further assistance."));
    EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Information);
    EXPECT_FALSE(HelpWindow::current());

    // The help book beside the program: the button opens its contents in the
    // program's help window, and nothing is handed to a browser.
    QDir().mkpath(appDir() + QStringLiteral("help"));
    QFile help(appDir() + QStringLiteral("help/index.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html><head><title>Contents</title></head><body><h1>Contents</h1>"
               "<p id=\"topic-19\">Operations</p></body></html>");
    help.close();
    // The prompt count is kept to show that opening the help file adds no prompt.
    const int asked = int(m_prompter.asked().size());
    QTest::mouseClick(w->helpButton(), Qt::LeftButton);
    ASSERT_TRUE(HelpWindow::current());
    EXPECT_TRUE(HelpWindow::current()->isVisible());
    // From the button, the place is the contents file itself, with no topic fragment.
    EXPECT_EQ(HelpWindow::current()->place(), QUrl::fromLocalFile(appDir() + QStringLiteral("help/index.html")));
    EXPECT_EQ(int(m_prompter.asked().size()), asked);
    // m_launcher records external programs and documents; an empty list shows nothing was handed
    // outside the program.
    EXPECT_TRUE(m_launcher.opened().isEmpty());

    // F1 opens the topic of the control that has the focus
    w->activateWindow();
    w->chooseItem(QStringLiteral("OPN"));
    QLineEdit *edit = view(QStringLiteral("OPN"))->edit;
    edit->setFocus();
    // F1 on the edit uses the view's help number, 19, and moves the help window to the "topic-19"
    // anchor.
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(HelpWindow::current()->place().fragment(), QStringLiteral("topic-19"));
    // Closed so that no help window carries over into later tests.
    HelpWindow::current()->close();
}

TEST_F(MainWindowTest, ExitDeletesThisProcesssTemporaryFilesSavesThePlacementAndEndsTheProgram)
{
    start();
    // The trailing slash matters because file names are joined to dataDir by plain concatenation,
    // as the next file name is.
    state().dataDir = path(QStringLiteral("data")) + '/';
    QString mine;
    // Creates a temporary database with the "~~" prefix and reports its path, the file this
    // process owns.
    createTempDatabase(QStringLiteral("~~"), &mine);
    ASSERT_FALSE(mine.isEmpty());
    // Same prefix, but a file this process did not make, so the exit must leave it in place.
    const QString other = state().dataDir + QStringLiteral("~~0badf00d999999_1.mdb");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    w->move(150, 75);
    addView(QStringLiteral("DEPTS"), QStringLiteral("Departments"));
    w->chooseItem(QStringLiteral("DEPTS"));
    // An about box still open at exit is closed along with the views.
    AboutBox::open(w);
    ASSERT_TRUE(AboutBox::current());

    QTest::mouseClick(w->exitButton(), Qt::LeftButton);
    // m_ends counts program ends; exactly one is expected.
    EXPECT_EQ(m_ends, 1);
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_TRUE(QFile::exists(other)); // another station's
    EXPECT_FALSE(state().db);
    EXPECT_FALSE(w->isOpen(QStringLiteral("DEPTS")));
    EXPECT_TRUE(log.contains(QStringLiteral("gone DEPTS")));
    // The about box is deleted later, so deferred deletions are flushed before it is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AboutBox::current(), nullptr);
    // Position and width are stored in twips, the pixel value times 15, so a left of 150 pixels is
    // stored as 2250.
    EXPECT_EQ(m_settings->peek(QStringLiteral("Dravick/Screen/WindowState")), QStringLiteral("0"));
    EXPECT_EQ(m_settings->peek(QStringLiteral("Dravick/Screen/Left")), QString::number(w->pos().x() * 15));
    EXPECT_EQ(m_settings->peek(QStringLiteral("Dravick/Screen/Width")), QString::number(w->width() * 15));
}

TEST_F(MainWindowTest, WithSaveSettingsOffTheExitWritesNoPlacement)
{
    // SaveSettings set to "0" turns off the placement write at exit.
    m_settings->put(QStringLiteral("Dravick/Screen/SaveSettings"), QStringLiteral("0"));
    m_settings->put(QStringLiteral("Dravick/Screen/Left"), QStringLiteral("1234"));
    start();
    w->move(300, 200);
    // Closing the window ends the program just as the exit button does.
    w->close();
    EXPECT_EQ(m_ends, 1);
    // Left keeps its earlier value, so nothing was written.
    EXPECT_EQ(m_settings->peek(QStringLiteral("Dravick/Screen/Left")), QStringLiteral("1234"));
}

// Test refresh whose periodic load records "load", captures the status shown while it runs and
// leaves progress at 4 of 10; it returns commit to say whether views should be refreshed
// afterward, so the tests can check that the window then clears status and progress.
class TickRefresh : public DosRefresh {
public:
    QStringList *log = nullptr;
    QString statusDuring;
    bool commit = true;
    // Drives mustWait: while true, a due tick is held off.
    bool wait = false;
    StartupResult loadAtStartup(SplashProgress &) override { return {}; }
    bool mustWait() const override { return wait; }
    bool periodicRefresh() override
    {
        *log << QStringLiteral("load");
        // Captured here because the window has cleared the status by the time the test checks.
        statusDuring = dk::viewkit::shell()->status();
        // Progress is left partway so the test can see the window reset it to 0 and hide the
        // panel.
        dk::viewkit::shell()->setProgressMax(10);
        dk::viewkit::shell()->setProgress(4);
        return commit;
    }
    void refreshItems() override {}
    void importDataFiles() override {}
};

TEST_F(MainWindowTest, MinuteTimerRefreshesFromTheDosFilesEveryIntervalInCompatibleMode)
{
    // Order 6 puts TIMECARD among the views refreshed after a committed load; DEPTS at -1 is not.
    addView(QStringLiteral("TIMECARD"), QStringLiteral("Time Card Collection"), 6);
    addView(QStringLiteral("DEPTS"), QStringLiteral("Departments"));
    TickRefresh refresh;
    refresh.log = &log;
    installDosRefresh(&refresh);
    start();
    w->chooseItem(QStringLiteral("TIMECARD"));
    w->chooseItem(QStringLiteral("DEPTS"));
    // A refresh falls due every third tick.
    shellState().refreshInterval = 3;

    // With state().mode at its starting value, ticks never load.
    w->refreshTick(); // stand-alone: nothing, however many minutes pass
    w->refreshTick();
    w->refreshTick();
    EXPECT_FALSE(log.contains(QStringLiteral("load")));

    // Once mode is 1, the count starts fresh: ticks one and two do nothing, and the third loads.
    state().mode = 1;
    log.clear();
    w->refreshTick();
    w->refreshTick();
    EXPECT_TRUE(log.isEmpty());
    w->refreshTick();
    // Only TIMECARD is refreshed; DEPTS is open too, but its order is -1.
    EXPECT_EQ(log, (QStringList{"load", "refresh TIMECARD"}));
    EXPECT_EQ(refresh.statusDuring, QStringLiteral("Refreshing data..."));
    EXPECT_TRUE(w->status().isEmpty());
    EXPECT_EQ(w->progress(), 0);
    EXPECT_FALSE(w->statusPanel()->progressPanel()->isVisible());
    // No Windows helper program is started after a refresh.
    EXPECT_TRUE(m_launcher.calls().isEmpty());

    // Three more ticks make one due load, which runs but returns false, so no view is refreshed.
    refresh.commit = false; // nothing committed: the views are left alone
    log.clear();
    for (int i = 0; i < 3; ++i)
        w->refreshTick();
    EXPECT_EQ(log, QStringList{"load"});

    // Turning the timer off and on stops and restarts the minute timer.
    w->setRefreshTimerEnabled(false);
    EXPECT_FALSE(w->refreshTimer()->isActive());
    w->setRefreshTimerEnabled(true);
    EXPECT_TRUE(w->refreshTimer()->isActive());
}

TEST_F(MainWindowTest, ADueTickWaitsWhileSomethingRuns)
{
    TickRefresh refresh;
    refresh.log = &log;
    installDosRefresh(&refresh);
    start();
    state().mode = 1;
    // A load falls due every second tick.
    shellState().refreshInterval = 2;

    refresh.wait = true; // a save or a dialog is running
    // The second tick is due, but mustWait holds it off, so no load runs.
    w->refreshTick();
    w->refreshTick();
    EXPECT_TRUE(log.isEmpty());
    refresh.wait = false;
    // The held-off load runs on the very next tick, not after another full interval.
    w->refreshTick(); // the held-off refresh comes with the next tick
    EXPECT_EQ(log, QStringList{"load"});
}

// A refresh whose loads run elsewhere and land when the test says so.
class LaterRefresh : public TickRefresh {
public:
    std::function<void(bool)> landing;
    void startPeriodicRefresh(const std::function<void(bool)> &landed) override
    {
        *log << QStringLiteral("start");
        // The stored callback belongs to the window; calling it a second time shows only the first
        // call counts.
        landing = landed;
    }
};

TEST_F(MainWindowTest, ATickWhoseLoadsRunElsewhereRefreshesTheViewsWhenTheyLand)
{
    addView(QStringLiteral("TIMECARD"), QStringLiteral("Time Card Collection"), 6);
    LaterRefresh refresh;
    refresh.log = &log;
    installDosRefresh(&refresh);
    start();
    w->chooseItem(QStringLiteral("TIMECARD"));
    state().mode = 1;
    // Every tick is due at an interval of 1.
    shellState().refreshInterval = 1;
    log.clear();

    w->refreshTick();
    EXPECT_EQ(log, QStringList{"start"});
    // The status stays set while the load is outstanding.
    EXPECT_EQ(w->status(), QStringLiteral("Refreshing data..."));
    w->refreshTick(); // the loads are still running: no second refresh, no view refreshed
    EXPECT_EQ(log, QStringList{"start"});
    EXPECT_TRUE(m_launcher.calls().isEmpty());

    // Landing with true refreshes TIMECARD, clears the status and starts no external program.
    refresh.landing(true);
    EXPECT_EQ(log, (QStringList{"start", "refresh TIMECARD"}));
    EXPECT_TRUE(w->status().isEmpty());
    EXPECT_TRUE(m_launcher.calls().isEmpty());
    refresh.landing(true); // a landing is taken once
    EXPECT_EQ(log.size(), 2);
    // At interval 1 the next tick is due at once and starts a new load.
    w->refreshTick(); // the tick held off while they ran comes now
    EXPECT_EQ(log.last(), QStringLiteral("start"));
}

TEST_F(MainWindowTest, StatusAndProgressPropertiesFollowTheirRules)
{
    start();
    StatusPanel *sp = w->statusPanel();
    w->setStatus(QStringLiteral("Loading jobs..."));
    EXPECT_EQ(sp->statusPanel()->text(), QStringLiteral("Loading jobs..."));

    // A maximum of 0 is raised to 1.
    w->setProgressMax(0);
    EXPECT_EQ(w->progressMax(), 1);
    w->setProgressMax(4);
    // A minimum of 5 against a maximum of 4 is stored, but the bar's minimum stays at 0.
    w->setProgressMin(5); // not below the bar's maximum: kept, not applied
    EXPECT_EQ(w->progressMin(), 5);
    EXPECT_EQ(sp->bar()->min(), 0);
    // Raising the maximum to 10 does not apply the stored 5 later; the bar's minimum stays at 0.
    w->setProgressMax(10);
    EXPECT_EQ(sp->bar()->min(), 0);

    w->setProgress(3);
    EXPECT_TRUE(sp->progressPanel()->isVisible());
    // 11 lies above the maximum of 10 and -1 below the bar's minimum, so both are ignored and the
    // value stays 3.
    w->setProgress(11); // above the maximum: ignored
    w->setProgress(-1);
    EXPECT_EQ(w->progress(), 3);
    EXPECT_EQ(sp->bar()->value(), 3);
    // A value of 0 hides the progress panel, and 1 shows it again.
    w->setProgress(0);
    EXPECT_FALSE(sp->progressPanel()->isVisible());
    w->setProgress(1);
    EXPECT_TRUE(sp->progressPanel()->isVisible());
    w->setStatus(QString());
    EXPECT_TRUE(sp->statusPanel()->text().isEmpty());
}

TEST_F(MainWindowTest, ShellItemsOpenTheAboutBoxAndTheSystemInformationProgram)
{
    registerShellViews(viewkit::ViewRegistry::instance());
    // The program the window starts for the SYSINFO item.
    m_sysInfo = QStringLiteral("/usr/bin/hardinfo");
    start();
    clickItem(QStringLiteral("ABOUT"));
    AboutBox *about = AboutBox::current();
    ASSERT_TRUE(about);
    // The about box is parented to the main window.
    EXPECT_EQ(about->parentWidget(), w);
    clickItem(QStringLiteral("ABOUT"));
    // Choosing ABOUT a second time reuses the open box.
    EXPECT_EQ(AboutBox::current(), about); // the same box again

    clickItem(QStringLiteral("SYSINFO"));
    ASSERT_EQ(m_launcher.calls().size(), 1);
    EXPECT_EQ(m_launcher.calls().first().program, QStringLiteral("/usr/bin/hardinfo"));

    // setMissing makes the launcher fail for this program, and the window reports the failure in a
    // prompt.
    m_launcher.setMissing(QStringLiteral("/usr/bin/hardinfo"));
    clickItem(QStringLiteral("SYSINFO"));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("The system information program could not be started.")));
}

TEST_F(MainWindowTest, SettingsItemShowsTheDialogModally)
{
    registerShellViews(viewkit::ViewRegistry::instance());
    start();
    bool modal = false;
    // The 0-ms timer fires inside the modal dialog's event loop, so it can inspect and dismiss the
    // dialog while clickItem is still blocked.
    QTimer::singleShot(0, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        modal = dlg && dlg->objectName() == QLatin1String("frmSettings");
        if (dlg)
            QTest::keyClick(dlg, Qt::Key_Escape);
    });
    clickItem(QStringLiteral("SETTINGS"));
    EXPECT_TRUE(modal);
    EXPECT_EQ(m_settings->peek(QStringLiteral("Dravick/Mode")), QStringLiteral("0")); // stored by Esc
}

} // namespace
