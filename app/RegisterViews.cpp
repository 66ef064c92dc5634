#include "RegisterViews.h"

#include "masterdata/MasterDataViews.h"
#include "reports/cost/CostReportViews.h"
#include "shell/AccessCodes.h"
#include "shell/EmailView.h"
#include "shell/ShellActions.h"
#include "shell/PrintScope.h"
#include "shell/PrintScopeDialog.h"
#include "shell/Shell.h"
#include "shell/ShellViews.h"
#include "shell/ViewRegistry.h"

namespace dk::app {

void registerViews(shell::ViewRegistry &registry)
{
    shell::registerShellViews(registry);
    shell::registerShellActions();
    shell::actionHooks().printPickSlip = [](const QString &dbPath, const QString &job) { shell::printPickSlipReport(dbPath, job); };
    shell::registerEmailView();
    shell::installAccessCodes();
    shell::installPrintScopeAsker([](const QString &caption, const QString &variable, const QString &variables,
                                     const QString &selected, const QString &instructions) {
        QWidget *owner = shell::shell() ? shell::shell()->mainWindow() : nullptr;
        return shell::frmSelect::Start(caption, variable, variables, selected, instructions, owner);
    });
    masterdata::registerMasterDataViews();
    cost::registerCostReportViews();
}

} // namespace dk::app
