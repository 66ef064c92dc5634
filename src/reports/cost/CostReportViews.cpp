#include "CostReportViews.h"
#include "frmWIPList.h"

#include "viewkit/ViewRegistry.h"

namespace dk::cost {

void registerCostReportViews()
{
    auto &registry = viewkit::ViewRegistry::instance();
    // The refresh of open views re-queries the job listing ninth.
    registry.addView({QStringLiteral("WIPLIST"), QStringLiteral("Job Listings"), 9,
                      [] { return new frmWIPList(); }});
}

} // namespace dk::cost
