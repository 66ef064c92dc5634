#include "CostReportViews.h"
#include "frmWIPList.h"

#include "shell/ViewRegistry.h"

namespace dk::cost {

void registerCostReportViews()
{
    auto &registry = shell::ViewRegistry::instance();
    // The refresh of open views re-queries the job listing ninth.
    registry.addView({QStringLiteral("WIPLIST"), QStringLiteral("Job Listings"), 9,
                      [] { return new frmWIPList(); }});
}

} // namespace dk::cost
