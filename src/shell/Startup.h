#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace dk::viewkit {
class ViewRegistry;
}

namespace dk::shell {

class MainWindow;

struct StartupOptions {
    QString appDir;                  // the program folder; "" = the running program's folder
    QString lockPath;                // the single-instance lock; "" = defaultInstanceLockPath()
    std::function<int()> screenDpi;  // horizontal dots per inch; "" = the primary screen's
    viewkit::ViewRegistry *registry = nullptr; // the views the main window hosts; nullptr = ViewRegistry::instance()
};

enum class StartupOutcome {
    Running,         // the main window is shown
    AlreadyRunning,  // another copy runs: nothing was shown or written
    Ended,           // the program was ended (by the user's answer or a damaged database)
    Stopped,         // start-up stopped after a failure; no window is left
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::Stopped;
    std::unique_ptr<MainWindow> window;
    // Start-up could not go on (a failure it told): the program ends with a
    // status other than 0.
    bool failed = false;
};

// Starts the program: one copy per user, the folders, the error log, the
// company, the screen check, the resource bundle, the run mode and data
// folders (asking at the first run and for any folder that is not known),
// the settings, the break codes and access codes, the database check and
// open, the DOS export tool in compatible mode, the splash, the start-up
// fixes, the start-up refresh in compatible mode, and the main window.
// Wherever the program is to end, programEnd() is called first.
StartupResult runStartup(const StartupOptions &options = {});

// A step that completes or undoes what an operation cut short (the program
// killed, the machine off) left half done, run at every start after the
// start-up fixes and before the start-up refresh. It gives what it could
// not do, which goes to the error log; start-up goes on. The application
// adds the steps.
void addStartupRecovery(const std::function<QStringList()> &step);

// The lock file that keeps a second copy from starting, in the user's runtime folder.
QString defaultInstanceLockPath();
// Gives up the single-instance lock (at exit).
void releaseInstanceLock();

} // namespace dk::shell
