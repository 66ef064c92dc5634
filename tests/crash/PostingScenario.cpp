// post FOLDER [again | setup | only JOB]: a station posts every job of the
// job register for invoicing, one after the other, as the Integrated
// Invoicing face posts the job in its box over "<All>" dates, answering Yes
// when a job was posted before. "again" first posts every job over the
// first day of bookings only (before the count of places is armed), so that
// the posting under test replaces rows posted before; "setup" does only
// that; "only JOB" posts that job alone, and "only JOB book" then goes on
// as a user who is told of a posting that failed: what it was told goes to
// FOLDER/told.txt, the station stops (SIGSTOP) until the test lets it go on,
// as the user makes room, and it books press time on the job. The day of
// the posting is the shop's last day of bookings, so that every run posts
// the same rows.
// book FOLDER JOB: a station books an hour and a half of press time on the
// job, on that same day, as the time card saves it.
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "shop/cost/PostedJobs.h"
#include "shop/labour/TimeEntryStore.h"
#include "shop/DosWriteContext.h"

#include <QFile>

#include <csignal>
#include <cstdio>

namespace dk::crashchild {

namespace {
// Posts every job over the range; false when a posting failed (a refusal,
// a job that cannot be posted, is passed over as the view passes it over).
// What the postings that did not go through said goes to *told.
bool postEveryJob(const shop::DateRange &range, const QString &only = {}, QStringList *told = nullptr)
{
    QStringList jobs;
    for (const auto &r : state().db->query(QStringLiteral("SELECT JOB FROM JOBLOG ORDER BY JOB")))
        if (only.isEmpty() || r.text(QStringLiteral("JOB")) == only)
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
            if (told)
                *told << o.message();
            whole = whole && o.isRefused();
        }
    }
    return whole;
}

// The first and the last day of the shop's bookings.
std::pair<QDate, QDate> bookingDays()
{
    const auto days = state().db->first(QStringLiteral("SELECT MIN(DATE) AS F, MAX(DATE) AS L FROM MODA"));
    return {days->date(QStringLiteral("F")), days->date(QStringLiteral("L"))};
}

// An hour and a half of press time on the job, on the day the clock gives.
bool bookPress(const QString &job)
{
    const labour::TimeEntry press{QStringLiteral("02"), clock().today(), *checkedJobNumber(job).number, QStringLiteral("02002"),
                                  QStringLiteral("06:00"), QStringLiteral("07:30")};
    const Outcome o = labour::TimeEntryStore(sharedDatabase(), shop::dosContext()).save(press, clock().now());
    if (!o.ok())
        std::fprintf(stderr, "crash_child: the press time was not booked: %s\n", qPrintable(o.message()));
    return o.ok();
}

// Writes what the user was told where the test reads it, then stops until
// the test lets the station go on.
void tellAndWait(const QString &folder, const QStringList &told)
{
    QFile f(folder + QStringLiteral("told.txt"));
    if (f.open(QIODevice::WriteOnly))
        f.write(told.join(QLatin1Char('\n')).toUtf8());
    f.close();
    std::raise(SIGSTOP);
}
} // namespace

int postJobs(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    const QString mode = a.args.value(0);
    const auto [firstDay, lastDay] = bookingDays();
    FixedClock day(QDateTime(lastDay, QTime(17, 0)));
    installClock(&day);
    bool whole = true;
    if (mode == QLatin1String("again") || mode == QLatin1String("setup"))
        whole = postEveryJob({firstDay, firstDay});
    const QString only = mode == QLatin1String("only") ? a.args.value(1) : QString();
    if (mode != QLatin1String("setup")) {
        armCrashPoints();
        QStringList told;
        whole = postEveryJob(shop::DateRange::all(), only, &told) && whole;
        if (a.args.value(2) == QLatin1String("book")) {
            tellAndWait(a.folder, told);
            whole = bookPress(only) && whole;
        }
    }
    installClock(nullptr);
    return whole ? 0 : 1;
}

int bookPressTime(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    FixedClock day(QDateTime(bookingDays().second, QTime(17, 0)));
    installClock(&day);
    const bool booked = bookPress(a.args.value(0));
    installClock(nullptr);
    return booked ? 0 : 1;
}

DK_CRASH_SCENARIO("post", postJobs);
DK_CRASH_SCENARIO("book", bookPressTime);

} // namespace dk::crashchild
