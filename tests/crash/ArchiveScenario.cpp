// archive FOLDER: a station archives the jobs the "Archive Job" dialog
// ticks when it opens (the closed ones), through the archive the dialog's
// "&Archive" runs. archive-all FOLDER: the same after "&Select All", every
// job of the shop.
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "shop/jobs/JobArchive.h"
#include "shop/DosWriteContext.h"

#include <cstdio>

namespace dk::crashchild {

namespace {
int archiveJobs(const ChildArgs &a, bool every)
{
    Station station(a);
    if (!station.running())
        return 1;
    jobs::JobArchive archive(*dk::state().db);
    QList<JobNumber> ticked;
    for (const jobs::ArchiveListJob &j : archive.jobs(QStringLiteral("<All>")))
        if (every || j.closed)
            ticked << *checkedJobNumber(j.job).number; // the sample shop's numbers are all job numbers
    armCrashPoints();
    Outcome o = archive.prepare();
    if (o.ok()) {
        const jobs::JobArchive::RunResult r = archive.archive(ticked, shop::dosContext());
        o = r.outcome;
        if (!o.ok())
            std::fprintf(stderr, "crash_child: %s\n", qPrintable(jobs::archiveFailureText(r.failedJob, o)));
    } else {
        std::fprintf(stderr, "crash_child: %s\n", qPrintable(o.message()));
    }
    return o.ok() ? 0 : 1;
}

int archiveTicked(const ChildArgs &a)
{
    return archiveJobs(a, false);
}

int archiveEvery(const ChildArgs &a)
{
    return archiveJobs(a, true);
}
} // namespace

DK_CRASH_SCENARIO("archive", archiveTicked);
DK_CRASH_SCENARIO("archive-all", archiveEvery);

} // namespace dk::crashchild
