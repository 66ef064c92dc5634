/*
 * Builds and runs the main window: a splitter with the list bar on the left and, on the right, a
 * title bar, a tool bar and a stacked panel that starts on the home panel. ViewHost puts views
 * into that stack, and its hosting, hosted and frontClosed signals keep the title, the tool bar
 * and the home picture in step. List bar clicks go to chooseItem, which opens a registered view,
 * runs a registered action or answers HELP. From construction a single-shot timer removes the
 * splash and a one-minute timer drives the periodic refresh. Closing first asks the views to let
 * go, then runs the end steps once.
 */
#include "MainWindow.h"

#include "AccessGuard.h"
#include "DosRefresh.h"
#include "Help.h"
#include "HomePanel.h"
#include "viewkit/AltLetterFilter.h"
#include "viewkit/HostedView.h"
#include "ListBar.h"
#include "MainListBar.h"
#include "viewkit/Pictures.h"
#include "ShellState.h"
#include "Splash.h"
#include "StatusPanel.h"
#include "ViewHost.h"
#include "viewkit/ViewRegistry.h"
#include "WindowSettings.h"
#include "database/ErrorLog.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "database/ProgramEnd.h"
#include "database/ResourceBundle.h"
#include "platform/MemoryRunOut.h"
#include "platform/Services.h"
#include "platform/db/DbError.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FailureBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidgetItem>
#include <QPointer>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

namespace dk::shell {

namespace {
// Sizes come in twips and are converted to pixels; with Qt::NoFocus a click leaves the keyboard
// focus where it was.
QToolButton *titleButton(const QString &name, const QString &text, const QString &tip, int w, int h, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setFixedSize(twipsToPixels(w), twipsToPixels(h));
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Writes an error that reached the main window to the error log; returns its text.
QString logError(const QString &source, const std::exception &e)
{
    int number = 0;
    QString description = QString::fromLocal8Bit(e.what());
    // An Error keeps its own number and description; any other exception is logged with number 0
    // and its what() text.
    if (const auto *error = dynamic_cast<const Error *>(&e)) {
        number = error->number();
        description = error->description();
    }
    writeErrorLog(state().errorLog, number, description, source);
    // The returned text is built by Error from the same number and description, so the box shown
    // and the log agree.
    return Error(number, description).text();
}
} // namespace

MainWindow::MainWindow(viewkit::ViewRegistry &registry, QWidget *parent) : QMainWindow(parent), m_registry(registry)
{
    setObjectName(QStringLiteral("frmDKMain"));
    setWindowTitle(QStringLiteral("T A M B E R L U N D    D R A V I C K"));
    setWindowIcon(viewkit::pictures::program());
    setMinimumSize(twipsToPixels(MinMainWidthTwips), twipsToPixels(MinMainHeightTwips));
    resize(twipsToPixels(10335), twipsToPixels(6795));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    m_listBar = new ListBar(splitter);
    fillMainListBar(*m_listBar, m_registry);
    // Never so narrow that a group's caption is cut.
    m_listBar->setMinimumWidth(qMax(twipsToPixels(1755), m_listBar->captionWidth()));

    auto *background = new QWidget(splitter);
    background->setObjectName(QStringLiteral("Background"));
    auto *bl = new QVBoxLayout(background);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->setSpacing(0);

    auto *titleBar = new QFrame(background);
    titleBar->setObjectName(QStringLiteral("lblTitle"));
    titleBar->setFixedHeight(twipsToPixels(435));
    titleBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    titleBar->setAutoFillBackground(true);
    QPalette tp = titleBar->palette();
    tp.setColor(QPalette::Window, QColor(44, 62, 92));
    tp.setColor(QPalette::WindowText, Qt::white);
    titleBar->setPalette(tp);
    auto *tl = new QHBoxLayout(titleBar);
    tl->setContentsMargins(8, 0, twipsToPixels(100), 0);
    tl->setSpacing(twipsToPixels(100));
    m_title = new QLabel(homeTitle(), titleBar);
    m_title->setObjectName(QStringLiteral("lblTitleCaption"));
    QFont tf = m_title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    m_title->setFont(tf);
    tl->addWidget(m_title, 1);
    m_btnMain = titleButton(QStringLiteral("btnMain"), QStringLiteral("Main"), QStringLiteral("Back to the main screen"), 795, 315, titleBar);
    m_btnExit = titleButton(QStringLiteral("btnExit"), QStringLiteral("Exit"), QStringLiteral("Exit Dravick"), 795, 315, titleBar);
    m_btnHelp = titleButton(QStringLiteral("btnHelp"), QStringLiteral("?"), QStringLiteral("Help (F1)"), 285, 285, titleBar);
    tl->addWidget(m_btnMain);
    tl->addWidget(m_btnExit);
    tl->addWidget(m_btnHelp);
    bl->addWidget(titleBar);

    m_toolBar = new QToolBar(background);
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->hide();
    bl->addWidget(m_toolBar);

    m_panel = new QStackedWidget(background);
    m_panel->setObjectName(QStringLiteral("pnlMainStack"));
    m_home = new HomePanel(m_panel);
    m_panel->addWidget(m_home);
    bl->addWidget(m_panel, 1);

    splitter->addWidget(m_listBar);
    splitter->addWidget(background);
    // Only the right side takes extra width when the window grows; the list bar keeps its size.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({twipsToPixels(2100), twipsToPixels(7410)});

    m_status = new StatusPanel(this);
    setStatusBar(m_status);

    // Hosted views go into m_panel, next to the home panel already there.
    m_views = new ViewHost(m_panel, m_registry, this);
    // Before a view comes up: its title, an empty tool bar and no home picture.
    connect(m_views, &ViewHost::hosting, this, [this](const QString &t) {
        setTitle(t);
        emptyToolBar();
        m_home->setPictureShown(false);
    });
    connect(m_views, &ViewHost::hosted, this, [this](viewkit::HostedView *v) {
        // The hosted view fills the tool bar; the bar shows only if it added actions.
        v->fillMainToolBar(m_toolBar);
        m_toolBar->setVisible(!m_toolBar->actions().isEmpty());
    });
    connect(m_views, &ViewHost::frontClosed, this, &MainWindow::showHomeState);

    connect(m_listBar, &ListBar::groupClicked, this, &MainWindow::groupClicked);
    connect(m_listBar, &ListBar::itemClicked, this, &MainWindow::chooseItem);
    connect(m_btnMain, &QToolButton::clicked, this, &MainWindow::homeClicked);
    connect(m_btnExit, &QToolButton::clicked, this, &MainWindow::exitClicked);
    connect(m_btnHelp, &QToolButton::clicked, this, &MainWindow::helpClicked);

    m_timSplash = new QTimer(this);
    m_timSplash->setObjectName(QStringLiteral("timSplash"));
    // The splash goes 3 s after construction, unless unloadAllForms removed it first.
    m_timSplash->setInterval(3000);
    m_timSplash->setSingleShot(true);
    connect(m_timSplash, &QTimer::timeout, this, &MainWindow::splashTick);
    m_timRefresh = new QTimer(this);
    m_timRefresh->setObjectName(QStringLiteral("timRefresh"));
    // Ticks every minute; refreshTick counts ticks against the configured interval.
    m_timRefresh->setInterval(60000);
    connect(m_timRefresh, &QTimer::timeout, this, &MainWindow::refreshTick);

    // Load.
    setHelpContext(this, 10);
    installHelpKey();
    viewkit::installAltLetterFilter();
    loadWindowSettings(this);
    emptyToolBar();
    m_listBar->setCurrentGroup(m_listBar->groupIndex(viewkit::listbar::Main));
    m_sysInfoPath = dk::shell::sysInfoPath();
    // Without a system-information path the SYSINFO item is taken out.
    if (m_sysInfoPath.isEmpty())
        m_listBar->removeItem(QStringLiteral("SYSINFO"));
    m_forceRefresh = false;
    m_timRefresh->start();
    m_timSplash->start();
    // Installed as the shell last, once every widget and timer exists.
    viewkit::installShell(this);
}

MainWindow::~MainWindow()
{
    // the views go with the panel; the host must not hear of it
    delete m_views;
    m_views = nullptr;
    // Uninstalled only while still the installed shell, so another shell is never dropped;
    // programEndSteps may already have done it.
    if (viewkit::shell() == this)
        viewkit::installShell(nullptr);
}

// Status and progress calls forward to the status panel.
void MainWindow::setStatus(const QString &text) { m_status->setStatus(text); }
void MainWindow::setProgressMin(int min) { m_status->setProgressMin(min); }
void MainWindow::setProgressMax(int max) { m_status->setProgressMax(max); }
void MainWindow::setProgress(int value) { m_status->setProgress(value); }
QString MainWindow::status() const { return m_status->status(); }
int MainWindow::progress() const { return m_status->progress(); }
int MainWindow::progressMin() const { return m_status->progressMin(); }
int MainWindow::progressMax() const { return m_status->progressMax(); }

void MainWindow::host(const QString &key)
{
    // View calls forward to ViewHost.
    m_views->host(key);
}

bool MainWindow::isOpen(const QString &key) const
{
    return m_views->isOpen(key);
}

viewkit::HostedView *MainWindow::openView(const QString &key) const
{
    return m_views->openView(key);
}

void MainWindow::refreshOpenViews()
{
    m_views->refreshOpenViews();
}

bool MainWindow::leaveViews()
{
    return m_views->leaveViews();
}

void MainWindow::hideViews()
{
    m_views->hideViews();
}

void MainWindow::unloadAllForms()
{
    // After the hosted views, every other top-level window closes except this one, popups, tool
    // tips and the desktop; the splash is removed with splashUp cleared, not closed.
    m_views->unloadAll();
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == this || w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Desktop)
            continue;
        if (w == currentSplash()) {
            removeSplash();
            shellState().splashUp = false;
            continue;
        }
        w->close();
    }
}

QRect MainWindow::mainWindowGeometry() const
{
    return frameGeometry();
}

bool MainWindow::mainWindowMaximized() const
{
    return isMaximized();
}

QString MainWindow::title() const
{
    return m_title->text();
}

void MainWindow::setTitle(const QString &text)
{
    m_title->setText(text);
}

void MainWindow::emptyToolBar()
{
    // The list is copied because clear() empties it. clear() only detaches actions: those the bar
    // owns are deleted here, those owned elsewhere, such as by a view, live on.
    const auto actions = m_toolBar->actions();
    m_toolBar->clear();
    for (QAction *a : actions)
        if (a->parent() == m_toolBar)
            delete a;
    m_toolBar->hide();
}

void MainWindow::showHomeState()
{
    emptyToolBar();
    setTitle(homeTitle());
    m_home->setPictureShown(true);
    m_views->hideViews();
}

void MainWindow::setRefreshTimerEnabled(bool on)
{
    if (on) {
        m_timRefresh->start();
    } else {
        m_timRefresh->stop();
        // Stopping also waits for periodic loads already running.
        if (dosRefresh())
            dosRefresh()->waitForPeriodicLoads();
    }
}

void MainWindow::groupClicked(int index, int previous)
{
    // Keys are compared in upper case. Only Data Files and Order Entry need master access; a
    // refusal switches back to the previous group.
    const QString key = m_listBar->groupKey(index).toUpper();
    if (key != viewkit::listbar::DataFiles && key != viewkit::listbar::OrderEntry)
        return;
    if (!askAccess(AccessLevel::Master))
        m_listBar->setCurrentGroup(previous);
}

void MainWindow::chooseItem(const QString &key)
{
    try {
        if (m_registry.view(key)) {
            // The view in front stays shown chosen until it has let the user
            // go; a view that cannot come to the front (the view in front
            // keeps the user, or the view declines) is never shown chosen.
            m_listBar->showFrontChosen(key, m_views->frontKey());
            if (m_views->host(key))
                m_listBar->showChosen(key);
            return;
        }
        if (auto action = m_registry.action(key)) {
            action();
            return;
        }
        // HELP, when no view or action is registered under it, only shows a note.
        if (key == QLatin1String("HELP")) {
            prompter().message(QStringLiteral("Help Not Available Now"), programTitle(), help::mainWindow(), Prompter::Icon::Information,
                               Prompter::Buttons::Ok, this);
        }
        // A key nobody has registered yet does nothing.
    } catch (const std::bad_alloc &) {
        // std::bad_alloc is caught before std::exception, which it derives from. The message names
        // the item by its caption when it is found, else by its key.
        const QListWidgetItem *item = m_listBar->findItem(key);
        const MemoryRunOut e(QStringLiteral("opening \"%1\"").arg(item ? item->text() : key));
        const QString text = logError(QStringLiteral("frmDKMain.ListBar_ListItemClick"), e);
        viewkit::showFailure(text, viewkit::FailureKind::Error, help::mainWindow(), nullptr, programTitle(), Prompter::Icon::Critical);
    } catch (const std::exception &e) {
        const QString text = logError(QStringLiteral("frmDKMain.ListBar_ListItemClick"), e);
        viewkit::showFailure(text, viewkit::FailureKind::Error, help::mainWindow(), nullptr, programTitle(), Prompter::Icon::Critical);
    }
}

void MainWindow::homeClicked()
{
    // When a view keeps the user, nothing changes.
    if (!leaveViews())
        return;
    m_listBar->setCurrentGroup(m_listBar->groupIndex(viewkit::listbar::Main));
    showHomeState();
}

void MainWindow::exitClicked()
{
    close();
}

void MainWindow::helpClicked()
{
    showHelp(0, this);
}

void MainWindow::splashTick()
{
    m_timSplash->stop();
    auto &st = shellState();
    // splashUp guards against removing a splash that unloadAllForms already took.
    if (st.splashUp) {
        removeSplash();
        st.splashUp = false;
    }
}

void MainWindow::refreshTick()
{
    const int interval = shellState().refreshInterval;
    // m_minutes is 0 after a refresh, so with an interval of 5, ticks one to four count it up to 4
    // and the fifth refreshes. m_forceRefresh skips the count.
    if (m_minutes < interval - 1 && !m_forceRefresh) {
        ++m_minutes;
        return;
    }
    // While a refresh runs or DosRefresh must wait, m_forceRefresh makes the next tick try again
    // without counting.
    if (state().compatible() && dosRefresh() && (m_refreshGoing || dosRefresh()->mustWait())) {
        // A load, a save or a dialog is running: the refresh comes with the next tick.
        m_forceRefresh = true;
        return;
    }
    m_minutes = 0;
    m_forceRefresh = false;
    if (state().compatible() && dosRefresh())
        periodicRefresh();
}

void MainWindow::periodicRefresh()
{
    setStatus(QStringLiteral("Refreshing data..."));
    m_refreshGoing = true;
    // The callback may land after the window is gone; the QPointer then makes it do nothing.
    const QPointer<MainWindow> self(this);
    try {
        dosRefresh()->startPeriodicRefresh([self](bool committed) {
            if (self)
                self->periodicRefreshLanded(committed);
        });
    } catch (const std::exception &e) {
        logError(QStringLiteral("frmDKMain.timRefresh_Timer"), e);
        // A start that throws still lands, as not committed, so the status and m_refreshGoing
        // reset.
        periodicRefreshLanded(false);
    }
}

void MainWindow::periodicRefreshLanded(bool committed)
{
    // A second landing, or one with no refresh going, does nothing.
    if (!m_refreshGoing)
        return;
    m_refreshGoing = false;
    // The active window and the focus widget are taken before the views refresh.
    QWidget *top = QApplication::activeWindow();
    // The user may have gone on typing while the loads ran: the box that has
    // the focus keeps it through the views' refresh.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    setStatus(QString());
    setProgress(0);
    // Views reload only for a committed refresh; out of memory is shown, other errors are only
    // logged.
    if (committed) {
        try {
            refreshOpenViews();
        } catch (const std::bad_alloc &) {
            const QString text = logError(QStringLiteral("RefreshOpenViews"),
                                          MemoryRunOut(QStringLiteral("showing the refreshed data in the open views")));
            viewkit::showFailure(text, viewkit::FailureKind::Error, help::mainWindow(), nullptr, programTitle(), Prompter::Icon::Critical);
        } catch (const std::exception &e) {
            logError(QStringLiteral("RefreshOpenViews"), e);
        }
    }
    viewkit::HostedView *current = m_views->currentView();
    if (focus && focus->isVisible()) {
        if (QApplication::focusWidget() != focus)
            focus->setFocus();
    } else if (current && top && current->window() == top && current->isVisible()) {
        current->setFocus();
    }
}

void MainWindow::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Runs only for the first show.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (!qEnvironmentVariableIsEmpty("DRAVICK_REPORT_SHOWN")) {
        // With DRAVICK_REPORT_SHOWN set, the line goes to stdout once control returns to the event
        // loop.
        QTimer::singleShot(0, this, [] {
            std::fputs("dravick: main window shown\n", stdout);
            std::fflush(stdout);
        });
    }
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    // Already ended: accepted without repeating the end steps.
    if (m_ended) {
        e->accept();
        return;
    }
    // An edit that cannot be saved keeps the program open when its user
    // chooses to stay in it.
    if (!leaveViews()) {
        e->ignore();
        return;
    }
    e->accept();
    // m_ended is set before the end steps, so a close they cause is accepted at once.
    m_ended = true;
    programEndSteps();
    dk::programEnd();
}

void MainWindow::programEndSteps()
{
    // Timers stop first, so no refresh or splash tick runs during teardown.
    m_timRefresh->stop();
    m_timSplash->stop();
    unloadAllForms();
    // The database is released before the temporary databases in the data folder are deleted.
    state().db.reset();
    deleteTempDatabasesAtExit(state().dataDir);
    auto &st = shellState();
    // The resource bundle is unloaded only while loaded, and the flag is cleared.
    if (st.resourceLibrary) {
        unloadResourceBundle();
        st.resourceLibrary = false;
    }
    if (st.saveSettings)
        saveWindowSettings(this);
    if (viewkit::shell() == this)
        viewkit::installShell(nullptr);
}

} // namespace dk::shell
