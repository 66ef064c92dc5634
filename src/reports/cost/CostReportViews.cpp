#include "CostReportViews.h"
#include "frmDravick.h"
#include "frmJobActivity.h"
#include "frmJobStatus.h"
#include "frmWIPDravick.h"
#include "frmWIPDue.h"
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
    // Work in process, and the activity of one job.
    registry.addView({QStringLiteral("WIPDUE"), QStringLiteral("WIP - Overdue"), 7, [] { return new frmWIPDue(); }});
    registry.addView({QStringLiteral("WIPDRAVICK"), QStringLiteral("WIP - Job Cost"), 8, [] { return new frmWIPDravick(); }});
    registry.addView({QStringLiteral("ACTSINGLE"), QStringLiteral("Activity - Single Job"), 2, [] { return new frmJobActivity(); }});
}

} // namespace dk::cost
