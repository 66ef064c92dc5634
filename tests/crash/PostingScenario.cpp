// post FOLDER [again | setup]: a station posts every job of the job
// register for invoicing, one after the other, as the Integrated Invoicing
// face posts the job in its box over "<All>" dates, answering Yes when a
// job was posted before. "again" first posts every job over the first day
// of bookings only (before the count of places is armed), so that the
// posting under test replaces rows posted before; "setup" does only that.
// The day of the posting is the shop's last day of bookings, so that every
// run posts the same rows.
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "shop/cost/PostedJobs.h"
#include "shop/DosWriteContext.h"

#include <cstdio>

namespace dk::crashchild {

namespace {
// Posts every job over the range; false when a posting failed (a refusal,
// a job that cannot be posted, is passed over as the view passes it over).
bool postEveryJob(const shop::DateRange &range)
{
    QStringList jobs;
    for (const auto &r : state().db->query(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB")))
        jobs << r.text(QStringLiteral("JOB"));
    QString postedDb;
    bool whole = cost::getPostedDb(state().dataDir, &postedDb).ok();
    for (const QString &job : jobs) {
        cost::PostingRequest req;
        req.job = checkedJobNumber(job).number;
        req.range = range;
        req.postedDbPath = postedDb;
        req.today = clock().today();
        req.dos = shop::dosContext();
        req.errorLog = state().errorLog;
        const Outcome o = cost::postJobLines(*state().db, req, [] { return true; });
        if (!o.ok()) {
            std::fprintf(stderr, "crash_child: job %s: %s\n", qPrintable(job), qPrintable(o.message()));
            whole = whole && o.isRefused();
        }
    }
    return whole;
}
} // namespace

int postJobs(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    const QString mode = a.args.value(0);
    const auto days = state().db->first(QStringLiteral("SELECT MIN(DATE) AS F, MAX(DATE) AS L FROM MODA"));
    const QDate firstDay = days->date(QStringLiteral("F"));
    const QDate lastDay = days->date(QStringLiteral("L"));
    FixedClock day(QDateTime(lastDay, QTime(17, 0)));
    installClock(&day);
    bool whole = true;
    if (mode == QLatin1String("again") || mode == QLatin1String("setup"))
        whole = postEveryJob({firstDay, firstDay});
    if (mode != QLatin1String("setup")) {
        armCrashPoints();
        whole = postEveryJob(shop::DateRange::all()) && whole;
    }
    installClock(nullptr);
    return whole ? 0 : 1;
}

DK_CRASH_SCENARIO("post", postJobs);

} // namespace dk::crashchild
