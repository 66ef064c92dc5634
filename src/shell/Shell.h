#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace dk::shell {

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
    // Hides every hosted view; closes every view and dialog but the main window.
    virtual void hideViews() = 0;
    virtual void unloadAllForms() = 0;

    // The main window, and its placement (report windows are placed over it).
    virtual QWidget *mainWindow() = 0;
    virtual QRect mainWindowGeometry() const = 0;
    virtual bool mainWindowMaximized() const = 0;
};

// The installed shell, or nullptr (views then skip what needs it).
Shell *shell();
void installShell(Shell *s);

} // namespace dk::shell
