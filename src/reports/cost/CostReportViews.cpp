#include "CostReportViews.h"
#include "frmDravick.h"
#include "frmJobStatus.h"
#include "frmWIPList.h"

#include "viewkit/ViewRegistry.h"

namespace dk::cost {

void registerCostReportViews()
{
    auto &registry = viewkit::ViewRegistry::instance();
    // The job views keep their job through the refresh of open views.
    registry.addView({QStringLiteral("DRAVICKSINGLE"), QStringLiteral("Job Cost - Single Job"), 1,
                      [] { return new frmDravick(false); }});
    registry.addView({QStringLiteral("INTINV"), QStringLiteral("Integrated Invoicing"), 2,
                      [] { return new frmDravick(true); }});
    registry.addView({QStringLiteral("JOBSTATUS"), QStringLiteral("Job Status/Location"), 3,
                      [] { return new frmJobStatus(); }});
    // The refresh of open views re-queries the job listing ninth.
    registry.addView({QStringLiteral("WIPLIST"), QStringLiteral("Job Listings"), 9,
                      [] { return new frmWIPList(); }});
}

} // namespace dk::cost
