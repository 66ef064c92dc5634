#pragma once

#include "viewkit/Shell.h"

#include <QMainWindow>

class QLabel;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace dk::viewkit {
class ViewRegistry;
}

namespace dk::shell {

class HomePanel;
class ListBar;
class StatusPanel;
class ViewHost;

// The program's one top-level window: the list bar on the left, the title
// bar and the view panel on the right, the status bar at the bottom. It
// dispatches the list bar, hosts the views, removes the splash, runs the
// periodic refresh and, when it closes, ends the program.
class MainWindow : public QMainWindow, public viewkit::Shell {
    Q_OBJECT
public:
    explicit MainWindow(viewkit::ViewRegistry &registry, QWidget *parent = nullptr);
    ~MainWindow() override;

    static QString homeTitle() { return QStringLiteral("Welcome to Dravick"); }

    // Shell
    void setStatus(const QString &text) override;
    void setProgressMin(int min) override;
    void setProgressMax(int max) override;
    void setProgress(int value) override;
    QString status() const override;
    int progress() const override;
    int progressMin() const override;
    int progressMax() const override;
    void host(const QString &key) override;
    bool isOpen(const QString &key) const override;
    viewkit::HostedView *openView(const QString &key) const override;
    void refreshOpenViews() override;
    bool leaveViews() override;
    void hideViews() override;
    void unloadAllForms() override;
    QWidget *mainWindow() override { return this; }
    QRect mainWindowGeometry() const override;
    bool mainWindowMaximized() const override;
    void showHomeState() override;
    void setRefreshTimerEnabled(bool on) override;

    // The list bar's choices, as a click makes them.
    void chooseItem(const QString &key);
    void groupClicked(int index, int previous);
    // The title-bar buttons.
    void homeClicked();
    void exitClicked();
    void helpClicked();

    QString title() const;
    ListBar *listBar() const { return m_listBar; }
    HomePanel *homePanel() const { return m_home; }
    StatusPanel *statusPanel() const { return m_status; }
    QToolBar *toolBar() const { return m_toolBar; }
    ViewHost *views() const { return m_views; }
    QToolButton *mainButton() const { return m_btnMain; }
    QToolButton *exitButton() const { return m_btnExit; }
    QToolButton *helpButton() const { return m_btnHelp; }
    QTimer *splashTimer() const { return m_timSplash; }
    QTimer *refreshTimer() const { return m_timRefresh; }
    QString sysInfoPath() const { return m_sysInfoPath; }

    // One tick of the minute timer: in compatible mode, every refresh
    // interval, the data are refreshed from the DOS files.
    void refreshTick();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void setTitle(const QString &text);
    void emptyToolBar();
    void splashTick();
    void periodicRefresh();
    void periodicRefreshLanded(bool committed);
    void programEndSteps();

    viewkit::ViewRegistry &m_registry;
    ListBar *m_listBar = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_btnMain = nullptr;
    QToolButton *m_btnExit = nullptr;
    QToolButton *m_btnHelp = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStackedWidget *m_panel = nullptr;
    HomePanel *m_home = nullptr;
    StatusPanel *m_status = nullptr;
    ViewHost *m_views = nullptr;
    QTimer *m_timSplash = nullptr;
    QTimer *m_timRefresh = nullptr;
    QString m_sysInfoPath;
    int m_minutes = 0;
    bool m_forceRefresh = false;
    bool m_refreshGoing = false; // a periodic refresh has begun and not yet landed
    bool m_shownOnce = false;
    bool m_ended = false;
};

} // namespace dk::shell
