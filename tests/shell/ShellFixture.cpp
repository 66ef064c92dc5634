/*
 * Sets up and tears down a shell test on top of ServicesTest. Each test starts from default
 * program and shell state and an empty view registry, with program ends counted and access
 * requests answered from m_accessAnswers in order. Helpers make a data folder holding a new
 * database filled with the sample shop, point the settings at it, and run start-up with the test's
 * app folder, lock path and DPI. startMainWindow chains these and keeps the window, so TearDown
 * can hide and destroy it before it clears the state. FakeView is a hosted view that counts what
 * the shell asks of it and writes its making, going and refreshes to an optional log.
 */
#include "ShellFixture.h"

#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "database/ProgramEnd.h"
#include "shell/AccessGuard.h"
#include "shell/DosRefresh.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"
#include "shell/Splash.h"
#include "shop/sample/SampleShop.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

namespace dk::test {

void ShellTest::SetUp()
{
    ServicesTest::SetUp();
    // Program and shell state are both reset, so nothing an earlier test left behind is seen here.
    state() = ProgramState{};
    shell::shellState() = shell::ShellState{};
    // The lambda reads m_sysInfo each time it is called, so a test can set it after SetUp and the
    // shell still finds it.
    shell::shellState().findSysInfo = [this] { return m_sysInfo; };
    viewkit::ViewRegistry::instance().clear();
    shell::installDosRefresh(nullptr);
    shell::setSplashPause(0.0);
    // A program end only bumps m_ends and nothing exits, so a test can count ends.
    setProgramEndHandler([this] { ++m_ends; });
    // Records the level asked, then pops the next scripted answer. When the queue is empty the
    // answer is false, so {true, true} grants two asks and refuses a third.
    shell::installAccessAsker([this](shell::AccessLevel level) {
        m_accessAsked << (level == shell::AccessLevel::Master ? QStringLiteral("Master") : QStringLiteral("Secondary"));
        if (m_accessAnswers.empty())
            return false;
        const bool ok = m_accessAnswers.front();
        m_accessAnswers.pop_front();
        return ok;
    });
    shell::installAccessCodeReader(nullptr);
    QDir().mkpath(appDir());
}

void ShellTest::TearDown()
{
    // The window goes first, before the splash, lock and state it may still use are cleared.
    if (m_window) {
        m_window->hide();
        m_window.reset();
    }
    shell::removeSplash();
    shell::releaseInstanceLock();
    shell::installAccessAsker(nullptr);
    shell::installDosRefresh(nullptr);
    viewkit::ViewRegistry::instance().clear();
    state() = ProgramState{};
    shell::shellState() = shell::ShellState{};
    // Closes any dialogs or windows a test left visible, so they cannot carry over into the next
    // test.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // Runs any deletions queued with deleteLater, such as those from the closes above, before the
    // next test begins.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Replaces the handler that captures this, since this is about to go.
    setProgramEndHandler([] {});
    ServicesTest::TearDown();
}

QString ShellTest::makeDataFolder(const QString &name)
{
    // The trailing '/' lets callers append file names directly, as with hvdata.mdb below.
    const QString folder = path(name) + '/';
    QDir().mkpath(folder);
    createNewDatabase(folder + QStringLiteral("hvdata.mdb"));
    // The sample shop is built around the date the services' clock gives as today.
    fillSampleShop(folder + QStringLiteral("hvdata.mdb"), clock().today());
    return folder;
}

void ShellTest::useDataFolder(const QString &folder)
{
    m_settings->put(QStringLiteral("NewDataDir"), folder);
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
}

shell::StartupResult ShellTest::startup()
{
    shell::StartupOptions o;
    o.appDir = appDir();
    o.lockPath = lockPath();
    // The DPI is read when start-up asks for it, so a test may change m_dpi (96 by default) before
    // calling startup.
    o.screenDpi = [this] { return m_dpi; };
    return shell::runStartup(o);
}

shell::MainWindow *ShellTest::startMainWindow()
{
    useDataFolder(makeDataFolder());
    auto r = startup();
    // When start-up does not reach Running, the failure shows the prompter's last message.
    EXPECT_EQ(r.outcome, shell::StartupOutcome::Running) << m_prompter.lastMessage().toStdString();
    // The fixture takes ownership; the returned pointer stays valid until TearDown resets
    // m_window.
    m_window = std::move(r.window);
    return m_window.get();
}

QStringList ShellTest::folderPrompts() const
{
    QStringList t;
    // Only prompts of kind "folder" count; prompts of every other kind are skipped.
    for (const auto &a : m_prompter.asked())
        if (a.kind == QLatin1String("folder"))
            t << a.title;
    return t;
}

QString ShellTest::errorLog() const
{
    // Falls back to dkerror.txt in the app folder when the state names no log.
    QFile f(state().errorLog.isEmpty() ? appDir() + QStringLiteral("dkerror.txt") : state().errorLog);
    // A missing or unreadable log reads as empty text.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}

void ShellTest::clickListItem(shell::MainWindow *w, const QString &key)
{
    QListWidgetItem *item = w->listBar()->findItem(key);
    ASSERT_TRUE(item) << key.toStdString();
    QListWidget *list = item->listWidget();
    // The item's list is one group of the list bar. That group is made current first so its list
    // is shown and the click lands on it.
    const int g = w->listBar()->indexOf(list);
    if (w->listBar()->currentIndex() != g)
        w->listBar()->setCurrentGroup(g);
    // Scrolling brings the item into the viewport, so the centre of its rectangle is a clickable
    // point.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

viewkit::ListBarPlace ShellTest::testPlace(const QString &key)
{
    // The key serves as both the item's key and its caption, at position 0 of the Data Files
    // group.
    return {viewkit::listbar::DataFiles, 0, key, key};
}

FakeView::FakeView(const QString &n, QStringList *l) : name(n), log(l)
{
    // Naming the object after the view lets tests find it with findChild.
    setObjectName(n);
    auto *layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edit"));
    layout->addWidget(edit);
    // With no log, the view records nothing.
    if (log)
        *log << QStringLiteral("made ") + name;
}

FakeView::~FakeView()
{
    if (log)
        *log << QStringLiteral("gone ") + name;
}

bool FakeView::mayHost()
{
    // Every ask is counted, including those that are refused.
    ++mayHostAsked;
    return allow;
}

void FakeView::refreshOpenView()
{
    ++refreshes;
    if (log)
        *log << QStringLiteral("refresh ") + name;
}

void FakeView::fillMainToolBar(QToolBar *bar)
{
    // With tools off, which is the default, the toolbar gets nothing.
    if (tools)
        bar->addAction(QStringLiteral("SEND"));
}

} // namespace dk::test
