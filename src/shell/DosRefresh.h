#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <functional>

namespace dk::shell {

// The splash's status line and progress bar, which the start-up refresh
// drives, and the splash itself, which it may take down and bring back.
class SplashProgress {
public:
    virtual ~SplashProgress() = default;
    virtual void setStatus(const QString &text) = 0;  // shows the status line
    virtual void setRange(int min, int max) = 0;      // shows the progress bar
    virtual void setValue(int value) = 0;
    virtual void hideProgress() = 0;
    // Takes the splash down (before a question) and brings it back afterwards
    // (only when it was up); bringBack returns whether it is up again.
    virtual void remove() = 0;
    virtual bool bringBack() = 0;
};

// What the shell needs of the refresh from the DOS version's files. The DOS
// import subsystem implements it and the application installs it; without
// one, none of these refreshes runs.
class DosRefresh {
public:
    virtual ~DosRefresh() = default;

    struct StartupResult {
        Outcome failure;          // done on success; otherwise start-up shows it and ends
        bool endProgram = false;  // the user chose to stop: the program ends without a message
    };
    // The start-up refresh, run in compatible mode after the start-up fixes.
    virtual StartupResult loadAtStartup(SplashProgress &splash) = 0;
    // The periodic refresh, under the refresh lock. True when a load was
    // committed (the shell then refreshes the open views).
    virtual bool periodicRefresh() = 0;
    // The same begun: the loads may run on a thread of their own while the
    // window goes on with its events; landed gets what periodicRefresh
    // returns, on the window's thread, when they have ended. By default the
    // loads run here and now.
    virtual void startPeriodicRefresh(const std::function<void(bool committed)> &landed) { landed(periodicRefresh()); }
    // Waits until the loads of a periodic refresh that is going have ended
    // (the refresh timer is stopped for a repair, an import or a load).
    virtual void waitForPeriodicLoads() {}
    // True while a refresh must wait for the next tick (a load, a save or a
    // modal dialog is running).
    virtual bool mustWait() const { return false; }
    // The list-bar items "Refresh Selected Data Items" and "Import Data Files".
    virtual void refreshItems() = 0;
    virtual void importDataFiles() = 0;
};

DosRefresh *dosRefresh();
void installDosRefresh(DosRefresh *refresh); // the caller keeps ownership; nullptr removes it

} // namespace dk::shell
