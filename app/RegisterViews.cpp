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
#include "database/ProgramState.h"
#include "shop/DosWriteContext.h"
#include "shell/ShellActions.h"
#include "viewkit/JobLinesHook.h"
#include "viewkit/PrintScope.h"
#include "viewkit/PrintScopeDialog.h"
#include "viewkit/Shell.h"
#include "shell/ShellViews.h"
#include "viewkit/ViewRegistry.h"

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
        QWidget *owner = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
        return viewkit::PrintScopeDialog::start(caption, variable, variables, selected, instructions, owner);
    });
    masterdata::registerMasterDataViews();
    jobs::registerJobViews();
    cost::registerCostReportViews();
    // A posting cut short between its two files is completed at start-up.
    shell::addStartupRecovery([]() -> QStringList {
        try {
            return cost::completePendingPostings(sharedDatabase(), cost::postedDbPath(state().gDataDir), viewkit::dosContext());
        } catch (const db::DbError &e) {
            return {QStringLiteral("The pending postings could not be completed: ") + e.text()};
        }
    });
    shift::registerShiftReportViews();
    installDosImport();
    labour::registerLabourViews();
    viewkit::setJobLinesOpener([](const QString &job) { labour::openJobLinesEditor(job); });
    productivity::registerProductivityViews();
}

} // namespace dk::app
