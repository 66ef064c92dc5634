/*
 * Registers seven job cost and work-in-process views with the shared view registry. Each entry
 * gives a key, a window title, a number, a factory that builds a new view on each call, and a list
 * bar entry made of group, position, caption and a further key.
 */
#include "CostReportViews.h"
#include "JobCostView.h"
#include "JobActivityView.h"
#include "JobStatusView.h"
#include "WipCostView.h"
#include "WipOverdueView.h"
#include "JobListingView.h"

#include "viewkit/ViewRegistry.h"

namespace dk::cost {

void registerCostReportViews()
{
    namespace lb = viewkit::listbar;
    auto &registry = viewkit::ViewRegistry::instance();
    // The job views keep their job through the refresh of open views.
    registry.addView({QStringLiteral("DRAVICKSINGLE"), QStringLiteral("Job Cost - Single Job"), 1,
                      [] { return new JobCostView(false); }, {lb::Reports, 2, QStringLiteral("Job Cost"), QStringLiteral("DRAVICK")}});
    registry.addView({QStringLiteral("INTINV"), QStringLiteral("Integrated Invoicing"), 2,
                      [] { return new JobCostView(true); }, {lb::WorkInProgress, 3, QStringLiteral("Integrated Invoices"), QStringLiteral("INTINV")}});
    registry.addView({QStringLiteral("JOBSTATUS"), QStringLiteral("Job Status/Location"), 3,
                      [] { return new JobStatusView(); }, {lb::WorkInProgress, 2, QStringLiteral("Job Status/Location"), QStringLiteral("JOBSTATUS")}});
    // The refresh of open views re-queries the job listing ninth.
    registry.addView({QStringLiteral("WIPLIST"), QStringLiteral("Job Listings"), 9,
                      [] { return new JobListingView(); }, {lb::Reports, 0, QStringLiteral("Job Listings"), QStringLiteral("WIPLISTINGS")}});
    // Work in process, and the activity of one job.
    registry.addView({QStringLiteral("WIPDUE"), QStringLiteral("WIP - Overdue"), 7, [] { return new WipOverdueView(); },
                      {lb::WorkInProgress, 1, QStringLiteral("Work In Progress Overdue"), QStringLiteral("OVERDUE")}});
    // WIPDRAVICK and DRAVICKSINGLE use the same list bar key "DRAVICK" but sit in different
    // groups.
    registry.addView({QStringLiteral("WIPDRAVICK"), QStringLiteral("WIP - Job Cost"), 8, [] { return new WipCostView(); },
                      {lb::WorkInProgress, 0, QStringLiteral("Job Cost Report"), QStringLiteral("DRAVICK")}});
    // ACTSINGLE uses the same number, 2, as INTINV.
    registry.addView({QStringLiteral("ACTSINGLE"), QStringLiteral("Activity - Single Job"), 2, [] { return new JobActivityView(); },
                      {lb::Reports, 1, QStringLiteral("Activity"), QStringLiteral("ACTIVITY")}});
}

} // namespace dk::cost
