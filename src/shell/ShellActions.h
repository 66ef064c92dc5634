#pragma once

#include "viewkit/LookupDialog.h"

#include "platform/report/ReportRun.h"

#include <QString>
#include <functional>

namespace dk::shell {

// What the main-window actions need of the main window beyond the shell
// services. The main window fills these in; an empty one does nothing.
struct ActionHooks {
    // Switches the periodic refresh timer off and on again.
    std::function<void(bool on)> setRefreshTimerEnabled;
    // The home state: empty toolbar, title "Welcome to Dravick", the home
    // picture on a white panel; the current list-bar group is left as it is.
    std::function<void()> showHomeState;
    // Prints the pick slip of a job. Empty until the report exists: the action
    // then says that the report is not available.
    std::function<void(const QString &dbPath, const QString &job)> printPickSlip;
};
ActionHooks &actionHooks();

// The job lookup of the pick slip: JOBLOG by job number or description.
viewkit::LookupRequest pickSlipLookup();
// List-bar PICKSLIP: asks for the job in the shared lookup dialog, then prints
// its pick slip.
void printPickSlip();
// What the pick slip hands the report layer for one job.
report::ReportRun pickSlipRun(const QString &dbPath, const QString &job);
// The pick slip of one job through the report layer ("PickSlip.rpt" in the
// data folder), into the preview window over the main window. Returns its
// outcome; a failure it has shown.
Outcome printPickSlipReport(const QString &dbPath, const QString &job);
// List-bar REPAIR (ask = true): asks the secondary access code and a
// confirmation, returns to the home state, closes every view and repairs the
// database file with messages. After the full import (ask = false): repairs
// without questions or messages. The refresh timer is off for the whole run.
void startRepair(bool ask);
// List-bar PWD: reads both access codes afresh, then the revision dialog.
void showPasswords();
// List-bar WEB: opens the maker's web page (setting "Dravick/WebSite").
void openWebSite();
// A tool of the main toolbar's "EMail" band, by name: SEND, ATTACH, SETTINGS
// (CUT, COPY, PASTE and any other do nothing). Works on the open e-mail view.
void emailCommand(const QString &tool);

// Registers PICKSLIP, REPAIR, PWD and WEB with the view registry.
void registerShellActions();

} // namespace dk::shell
