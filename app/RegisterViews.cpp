#include "RegisterViews.h"

#include "masterdata/MasterDataViews.h"
#include "reports/cost/CostReportViews.h"
#include "shell/ShellViews.h"
#include "shell/ViewRegistry.h"

namespace dk::app {

void registerViews(shell::ViewRegistry &registry)
{
    shell::registerShellViews(registry);
    masterdata::registerMasterDataViews();
    cost::registerCostReportViews();
}

} // namespace dk::app
