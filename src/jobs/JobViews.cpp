#include "JobViews.h"

#include "frmArchive.h"
#include "frmJobLog.h"

#include "viewkit/ViewRegistry.h"

namespace dk::jobs {

void registerJobViews()
{
    auto &r = viewkit::ViewRegistry::instance();
    // The job-entry view shows jobs: the refresh of open views re-reads it first.
    r.addView({QStringLiteral("ORDERS"), QStringLiteral("Order Entry"), 0, [] { return new frmJobLog; }});
    r.addAction(QStringLiteral("ARCHIVEJOBS"), [] { frmArchive::Start(); });
}

} // namespace dk::jobs
