/*
 * Registers every subsystem's views with the shell in a fixed order, and wires the shell's hooks
 * to later subsystems through lambdas: pick-slip printing, the print-scope dialog and the
 * job-lines editor. It also adds two start-up recoveries and one refresh recovery that complete
 * interrupted DOS saves and postings. Each recovery reports its problems as text rather than
 * throwing: a DbError is caught and turned into a message.
 */
#include "RegisterViews.h"
#include "DosImportWiring.h"

#include "jobs/JobViews.h"
#include "labour/LabourViews.h"
#include "masterdata/MasterDataViews.h"
#include "reports/cost/CostReportViews.h"
#include "shop/cost/PendingPostings.h"
#include "shop/cost/PostedJobs.h"
#include "reports/productivity/ProductivityViews.h"
#include "reports/shift/ShiftReportViews.h"
#include "shell/AccessCodes.h"
#include "shell/EmailView.h"
#include "shell/Startup.h"
#include "database/ErrorLog.h"
#include "database/ProgramState.h"
#include "dos/files/UndoJournal.h"
#include "dos/load/PeriodicLoads.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "shop/DosWriteContext.h"
#include "shell/ShellActions.h"
#include "viewkit/JobLinesHook.h"
#include "viewkit/PrintScope.h"
#include "viewkit/PrintScopeDialog.h"
#include "viewkit/Shell.h"
#include "shell/ShellViews.h"
#include "viewkit/ViewRegistry.h"

#include <QFileInfo>

namespace dk::app {

void registerViews(viewkit::ViewRegistry &registry)
{
    shell::registerShellViews(registry);
    shell::registerShellActions();
    shell::actionHooks().printPickSlip = [](const QString &dbPath, const QString &job) { shell::printPickSlipReport(dbPath, job); };
    shell::registerEmailView();
    shell::installAccessCodes();
    viewkit::installPrintScopeAsker([](const QString &caption, const QString &variable, const QString &variables,
                                     const QString &selected, const QString &instructions) {
        // Before the shell or its main window exists, the dialog opens with no owner.
        QWidget *owner = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
        return viewkit::PrintScopeDialog::start(caption, variable, variables, selected, instructions, owner);
    });
    masterdata::registerMasterDataViews();
    jobs::registerJobViews();
    cost::registerCostReportViews();
    // The DOS writes of a save cut short before its commit are taken back at
    // start-up, whichever files the start-up refresh reads; then a posting
    // cut short between its two files is completed, at start-up and before
    // any refresh reads the job's mark in Job.log.
    shell::addStartupRecovery([] { return dos::undoAbandonedSaves(state().dbPath, state().dosDir); });
    // The return type is spelled out because the catch branch returns a braced list, which a
    // lambda cannot deduce a type from.
    shell::addStartupRecovery([]() -> QStringList {
        try {
            return cost::completePendingPostings(sharedDatabase(), cost::postedDbPath(state().dataDir), shop::dosContext());
        } catch (const db::DbError &e) {
            return {QStringLiteral("The pending postings could not be completed: ") + e.text()};
        }
    });
    dosimport::addRefreshRecovery([](db::Database &db, const dosimport::RefreshLoads &l) {
        // The data folder comes from the refresh's own database path, not from state(), so the
        // recovery works on the files this refresh loads; for example, "/data/shop.mdb" gives
        // "/data".
        const QString dataDir = QFileInfo(l.dbPath).absolutePath();
        QStringList problems;
        try {
            // The DOS context is built from the refresh's own DOS folder instead of
            // shop::dosContext().
            problems = cost::completePendingPostings(db, cost::postedDbPath(dataDir), {l.dosDir, true, nullptr});
        } catch (const db::DbError &e) {
            problems << QStringLiteral("The pending postings could not be completed: ") + e.text();
        }
        // This hook returns nothing, so each problem goes to the error log with code 0 and
        // "Refresh" as its source.
        for (const QString &problem : problems)
            writeErrorLog(state().errorLog, 0, problem, QStringLiteral("Refresh"));
    });
    shift::registerShiftReportViews();
    installDosImport();
    labour::registerLabourViews();
    // Set after the labour views are registered, because the opener calls into the labour editor.
    viewkit::setJobLinesOpener([](const QString &job) { labour::openJobLinesEditor(job); });
    productivity::registerProductivityViews();
}

} // namespace dk::app
