#include "CostReportViews.h"
#include "frmJobActivity.h"
#include "frmWIPDravick.h"
#include "frmWIPDue.h"
#include "frmWIPList.h"

#include "viewkit/ViewRegistry.h"

namespace dk::cost {

void registerCostReportViews()
{
    auto &registry = viewkit::ViewRegistry::instance();
    // The refresh of open views re-queries the job listing ninth.
    registry.addView({QStringLiteral("WIPLIST"), QStringLiteral("Job Listings"), 9,
                      [] { return new frmWIPList(); }});
    // Work in process, and the activity of one job.
    registry.addView({QStringLiteral("WIPDUE"), QStringLiteral("WIP - Overdue"), 7, [] { return new frmWIPDue(); }});
    registry.addView({QStringLiteral("WIPDRAVICK"), QStringLiteral("WIP - Job Cost"), 8, [] { return new frmWIPDravick(); }});
    registry.addView({QStringLiteral("ACTSINGLE"), QStringLiteral("Activity - Single Job"), 2, [] { return new frmJobActivity(); }});
}

} // namespace dk::cost
