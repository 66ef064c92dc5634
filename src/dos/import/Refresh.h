#pragma once

#include <QDate>
#include <QString>

namespace dk::dosimport {

class Tessup;

// What one run of the periodic loads did.
struct RefreshRun {
    bool lockedElsewhere = false; // another station holds the refresh lock: nothing was loaded
    bool committed = false;       // the loads were committed
    QString errors;               // the loaders' joined texts; "" when every one succeeded
};

// The periodic loads on a connection of their own to dbPath, under the
// refresh lock, in one transaction: break codes, the job log, the other
// data, the day file of today and, with details, the detail files of every
// job that has transactions today. A loader's failure rolls everything back.
// Database errors are thrown after the rollback and the lock's release.
RefreshRun runPeriodicLoads(const QString &dbPath, const QString &dosDir, const QDate &today, bool withDetails);

// The main window's periodic refresh (compatible mode, a due tick): the
// loads, then a warning with the errors, if any. True when the open views
// should be re-queried (the loads were committed, or another station's
// refresh may have changed the data).
bool PeriodicRefresh();

// Whether a tick must wait for the next: a refresh, loader, import or save
// is running, or a modal dialog runs its own event loop.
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
    QString error;           // "" unless a failure ends the start-up
    bool endProgram = false; // the user chose to stop after the loaders' errors
};

// The start-up refresh with its progress on the splash: the periodic loads
// plus the employees, always with today's job details. Loader errors are
// rolled back and the user is asked whether to go on.
StartupRefreshResult LoadData(SplashFeedback &splash);

} // namespace dk::dosimport
