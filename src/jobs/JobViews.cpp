#include "JobViews.h"

#include "ArchiveJobsDialog.h"
#include "JobEntryView.h"

#include "viewkit/ViewRegistry.h"

namespace dk::jobs {

void registerJobViews()
{
    auto &r = viewkit::ViewRegistry::instance();
    // The job-entry view shows jobs: the refresh of open views re-reads it first.
    namespace lb = viewkit::listbar;
    r.addView({QStringLiteral("ORDERS"), QStringLiteral("Order Entry"), 0, [] { return new JobEntryView; }, {lb::OrderEntry, 0, QStringLiteral("Order Entry"), QStringLiteral("ORDERENTRY")}});
    r.addAction(QStringLiteral("ARCHIVEJOBS"), [] { ArchiveJobsDialog::start(); }, {lb::OrderEntry, 1, QStringLiteral("Archive Jobs"), QStringLiteral("ARCHIVE")});
}

} // namespace dk::jobs
