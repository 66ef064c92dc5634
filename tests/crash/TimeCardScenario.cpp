// timecard FOLDER: a station books a morning on the time card, as the card
// saves it (through the stores its Save buttons call): labour time of
// several employees, two identical bookings, a booking of yesterday on a
// job that has no detail file yet, and paper of stock items and of a code
// that is not in stock.
#include "Scenarios.h"

#include "database/ProgramState.h"
#include "dos/files/DosFormat.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "shop/DosWriteContext.h"

#include <QFile>
#include <cstdio>

namespace dk::crashchild {

namespace {
// A stock.dat of the shop's stock items, as the DOS version keeps it, so
// that paper bookings write their figures back into it.
bool writeStockFile(const QString &dosDir)
{
    const QString path = dosDir + QStringLiteral("stock.dat");
    if (QFile::exists(path))
        return true;
    auto db = db::Database::open(state().dbPath);
    QByteArray all;
    qint16 n = 0;
    for (const auto &r : db->query(QStringLiteral("SELECT * FROM STOCK WHERE STOCKID <> '9999' ORDER BY STOCKID"))) {
        QByteArray rec(256, ' ');
        const auto put = [&](int at, const QByteArray &b) { rec.replace(at, b.size(), b); };
        const auto figure = [&](const char *column) { return dos::mbfSingle(float(r.text(column).toDouble())); };
        put(0, dos::int16Bytes(++n));
        for (int i = 0; i < 12; ++i)
            put(2 + 4 * i, dos::mbfSingle(0));
        put(30, figure("THOUSPERCTN"));
        put(46, figure("AVAIL"));
        put(50, r.text("STOCKID").toLatin1().leftJustified(6, ' '));
        put(56, r.text("DESC").toLatin1().leftJustified(22, ' ', true));
        put(78, r.text("SIZE").toLatin1().leftJustified(13, ' ', true));
        put(125, dos::mbfSingle(0));
        put(129, figure("USED"));
        static const char *months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
        for (int m = 0; m < 12; ++m)
            put(139 + 4 * m, figure(months[m]));
        all += rec;
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(all) == all.size();
}

bool booked(const Outcome &o, const char *what)
{
    if (o.ok())
        return true;
    std::fprintf(stderr, "crash_child: the %s was not booked: %s\n", what, qPrintable(o.message()));
    return false;
}
} // namespace

int bookTimeCard(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    if (state().compatible() && !writeStockFile(state().dosDir))
        return 1;
    const QDate today = clock().today();
    // The jobs of the sample shop, through the job-number rule.
    const auto job = [](const char *number) { return *checkedJobNumber(QString::fromLatin1(number)).number; };
    const labour::TimeEntry times[] = {
        {QStringLiteral("02"), today, job("00001003"), QStringLiteral("02002"), QStringLiteral("08:00"), QStringLiteral("09:30")},
        {QStringLiteral("02"), today, job("00001003"), QStringLiteral("02003"), QStringLiteral("09:30"), QStringLiteral("10:15")},
        {QStringLiteral("05"), today, job("00001004"), QStringLiteral("01001"), QStringLiteral("10:00"), QStringLiteral("11:00")},
        {QStringLiteral("05"), today, job("00001004"), QStringLiteral("01001"), QStringLiteral("10:00"), QStringLiteral("11:00")},
        {QStringLiteral("06"), today.addDays(-1), job("00001009"), QStringLiteral("03001"), QStringLiteral("13:00"),
         QStringLiteral("14:15")},
    };
    const labour::MaterialEntry paper[] = {
        {QStringLiteral("03"), job("00001003"), QStringLiteral("0402"), QStringLiteral("600")},
        {QStringLiteral("03"), job("00001005"), QStringLiteral("0101"), QStringLiteral("5000")},
        {QStringLiteral("04"), job("00001006"), QStringLiteral("0012"), QStringLiteral("2000")},
    };
    armCrashPoints();
    // Time and paper by turns, as a morning's card is filled in.
    for (int i = 0; i < 5; ++i) {
        db::Database &db = sharedDatabase();
        if (!booked(labour::TimeEntryStore(db, shop::dosContext()).save(times[i], clock().now()), "time"))
            return 1;
        if (i < 3 && !booked(labour::MaterialEntryStore(db, shop::dosContext()).save(paper[i], clock().now()), "paper"))
            return 1;
    }
    return 0;
}

// booktime FOLDER: one labour booking on the time card (employee 05 on job
// 1004 from 13:00 to 13:45, today), as its Save button books it.
int bookTimeOnce(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    const labour::TimeEntry e{QStringLiteral("05"), clock().today(), *checkedJobNumber(QStringLiteral("00001004")).number,
                              QStringLiteral("01001"), QStringLiteral("13:00"), QStringLiteral("13:45")};
    armCrashPoints();
    return booked(labour::TimeEntryStore(sharedDatabase(), shop::dosContext()).save(e, clock().now()), "time") ? 0 : 1;
}

// bookpaper FOLDER: one paper booking on the time card (600 sheets of
// stock item 0402 on job 1003 by employee 03), as its Save button books it,
// stock.dat moved by it in compatible mode.
int bookPaperOnce(const ChildArgs &a)
{
    Station station(a);
    if (!station.running())
        return 1;
    if (state().compatible() && !writeStockFile(state().dosDir))
        return 1;
    const labour::MaterialEntry e{QStringLiteral("03"), *checkedJobNumber(QStringLiteral("00001003")).number, QStringLiteral("0402"),
                                  QStringLiteral("600")};
    armCrashPoints();
    return booked(labour::MaterialEntryStore(sharedDatabase(), shop::dosContext()).save(e, clock().now()), "paper") ? 0 : 1;
}

DK_CRASH_SCENARIO("timecard", bookTimeCard);
DK_CRASH_SCENARIO("booktime", bookTimeOnce);
DK_CRASH_SCENARIO("bookpaper", bookPaperOnce);

} // namespace dk::crashchild
