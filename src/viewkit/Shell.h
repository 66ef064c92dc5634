#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace dk::viewkit {

class HostedView;

// The services of the main window that views and long operations use:
// status text and block progress bar, hosting, the open views and their
// refresh. The main window implements it; tests install their own.
class Shell {
public:
    virtual ~Shell() = default;

    // Status text and block progress bar; progress 0 hides the bar.
    virtual void setStatus(const QString &text) = 0;
    virtual void setProgressMin(int min) = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgress(int value) = 0;

    // Shows the view of a list-bar key (creating it on first use).
    virtual void host(const QString &key) = 0;
    virtual bool isOpen(const QString &key) const = 0;
    virtual HostedView *openView(const QString &key) const = 0;
    // Re-queries every open view that shows jobs, labour, work in process,
    // shift or production figures, in place.
    virtual void refreshOpenViews() = 0;
    // Runs mayLeave on every open view holding an edit (the one in front
    // first); false when the user chose to stay in one.
    virtual bool leaveViews() { return true; }
    // Hides every hosted view; closes every view and dialog but the main window.
    virtual void hideViews() = 0;
    virtual void unloadAllForms() = 0;

    // The main window, and its placement (report windows are placed over it).
    virtual QWidget *mainWindow() = 0;
    virtual QRect mainWindowGeometry() const = 0;
    virtual bool mainWindowMaximized() const = 0;

    // The last values given to the status text and progress properties.
    virtual QString status() const { return {}; }
    virtual int progress() const { return 0; }
    virtual int progressMin() const { return 0; }
    virtual int progressMax() const { return 0; }
    // The home state: home title and picture, toolbar empty, every view
    // hidden; the list bar's group is left as it is (the repair uses it).
    virtual void showHomeState() {}
    // Holds the periodic refresh from the DOS files off (the repair does so
    // for its whole run) and lets it run again.
    virtual void setRefreshTimerEnabled(bool on) {}
};

// The installed shell, or nullptr (views then skip what needs it).
Shell *shell();
void installShell(Shell *s);

} // namespace dk::viewkit
