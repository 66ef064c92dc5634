/*
 * Registers the time card and the job labour-line editor with the view registry, and opens the
 * editor on a given job through the shell.
 */
#include "LabourViews.h"

#include "JobLinesView.h"
#include "TimeCardView.h"

#include "viewkit/Shell.h"
#include "viewkit/ViewRegistry.h"

namespace dk::labour {

void registerLabourViews()
{
    auto &r = viewkit::ViewRegistry::instance();
    // Both show labour: the refresh of open views re-reads their job lists.
    namespace lb = viewkit::listbar;
    r.addView({QStringLiteral("TIMECARD"), QStringLiteral("Time Card Collection"), 1, [] { return new TimeCardView; }, {lb::Main, 5, QStringLiteral("Time Card"), QStringLiteral("TIMECARD")}});
    r.addView({QStringLiteral("JOB"), QStringLiteral("Jobs"), 10, [] { return new JobLinesView; }, {lb::DataFiles, 4, QStringLiteral("Jobs"), QStringLiteral("JOBS")}});
}

void openJobLinesEditor(const QString &job)
{
    auto *s = viewkit::shell();
    if (!s)
        return;
    s->host(QStringLiteral("JOB"));
    // The cast gives null when the view under JOB is not a JobLinesView, and then no job is shown.
    if (auto *v = qobject_cast<JobLinesView *>(s->openView(QStringLiteral("JOB"))))
        v->showJob(job);
}

} // namespace dk::labour
