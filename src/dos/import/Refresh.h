#pragma once

#include "dos/load/PeriodicLoads.h"
#include "platform/Outcome.h"

#include <QDate>
#include <QString>
#include <functional>

namespace dk::dosimport {

// The main window's periodic refresh (compatible mode, a due tick), run on
// the window's thread: the loads, then a warning with the errors, if any.
// True when the open views should be re-queried (the loads were committed
// or found nothing changed in the files, or another station's refresh may
// have changed the data).
bool periodicRefresh();

// The same with the loads on a thread of their own: the window's thread
// only gathers what the loads need and starts them, and goes on with its
// events; when they end, the break codes are read again (after a commit),
// the errors are shown, and landed is called with what periodicRefresh
// would return, all on the window's thread. A refresh that must wait, or
// one that is going already, lands at once with false.
void startPeriodicRefresh(const std::function<void(bool refreshViews)> &landed);

// Waits until the loads of a periodic refresh that is going have ended and
// closed their connection (before an import, a chosen refresh or a repair).
void waitForPeriodicLoads();

// Forgets what the refreshes read of the DOS files, so that the next one
// compares every file with the database again (after a full import).
void forgetLoadedFiles();

// Whether a tick must wait for the next: a refresh, loader, import or save
// is running (on the window's thread or on the refresh's own), or a modal
// dialog runs its own event loop.
bool refreshMustWait();

// The splash's status line and progress bar during the start-up refresh.
class SplashFeedback {
public:
    virtual ~SplashFeedback() = default;
    virtual void setStatus(const QString &text) = 0;
    virtual void setRange(int min, int max) = 0;
    virtual void setValue(int value) = 0;
    virtual void hideProgress() = 0;
    virtual void remove() = 0;
    virtual bool bringBack() = 0;
};

struct StartupRefreshResult {
    Outcome failure;         // done unless a failure ends the start-up
    bool endProgram = false; // the user chose to stop after the loaders' errors
};

// The start-up refresh with its progress on the splash: the periodic loads
// plus the employees, always with today's job details. Loader errors are
// rolled back and the user is asked whether to go on. What the take-back of
// a save cut short could not judge is told before that, as a notice in a
// box of its own, with no question (the periodic refresh tells it so too).
// What it reads is remembered, so that the periodic refreshes after it pass
// over the files that have not changed since.
StartupRefreshResult loadData(SplashFeedback &splash);

// Where the help tells what a start or a refresh puts right after a save cut
// short, and what it cannot judge: F1 on the box of such a notice opens it.
extern const QString kCutShortHelp;

} // namespace dk::dosimport
