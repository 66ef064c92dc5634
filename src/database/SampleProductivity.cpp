/*
 * Seeds a sample shop's productivity history. Labour lines for jobs 1001 and 1002 are handed, with
 * their dates and times, to the caller's addLabour, which does the booking. Then EMPLSTDDETL and
 * DEPTSTDDETL each get one row per employee and operation on the 4th, 11th, 18th and 25th of every
 * month of today's year up to today's month, with the same quantity and minutes in both.
 */
#include "SampleProductivity.h"

#include "platform/db/Database.h"

#include <QDateTime>
#include <cmath>

namespace dk {

namespace {

// Moves a Saturday or Sunday back to Friday, then steps back the given number of weekdays; from a
// Sunday, back 0 is the Friday before and back 1 the Thursday.
QDate workday(QDate d, int back)
{
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    while (back-- > 0) {
        d = d.addDays(-1);
        while (d.dayOfWeek() > 5)
            d = d.addDays(-1);
    }
    return d;
}

} // namespace

void FillSampleProductivity(db::Database &db, const QDate &today, const SampleLabour &addLabour)
{
    // The finished business cards and letterhead, some weeks back.
    const struct { int job; int back; const char *empl; const char *in; const char *out; const char *code; } lines[] = {
        {1001, 14, "01", "08:00", "10:15", "01001"}, {1001, 14, "01", "10:15", "11:30", "01002"}, {1001, 13, "05", "08:00", "08:50", "01003"},
        {1001, 13, "02", "09:00", "10:10", "02001"}, {1001, 13, "02", "10:10", "12:40", "02002"}, {1001, 13, "02", "12:40", "13:10", "02003"},
        {1001, 12, "06", "07:30", "09:00", "03001"}, {1001, 12, "04", "09:00", "10:00", "04001"}, {1002, 12, "03", "08:00", "09:45", "01001"},
        {1002, 11, "01", "08:00", "09:00", "01002"}, {1002, 11, "05", "09:00", "10:00", "01003"}, {1002, 10, "03", "07:00", "08:20", "02001"},
        {1002, 10, "03", "08:20", "14:50", "02002"}, {1002, 10, "02", "14:50", "15:40", "02003"}, {1002, 9, "06", "08:00", "10:10", "03001"},
        {1002, 9, "06", "10:10", "12:00", "03002"}, {1002, 8, "04", "08:00", "09:30", "04001"}, {1001, 11, "02", "08:00", "08:10", "02003"},
        {1001, 11, "02", "08:10", "08:20", "02003"}, {1001, 11, "02", "08:20", "08:30", "02003"}, {1001, 11, "02", "08:30", "08:40", "02003"},
        {1001, 11, "02", "08:40", "08:50", "02003"}, {1001, 11, "02", "08:50", "09:00", "02003"},
    };
    // The job is padded to eight digits (1001 becomes 00001001), and the times are read as HH:mm.
    for (const auto &l : lines)
        addLabour(workday(today, l.back), QString::fromLatin1(l.empl), QTime::fromString(QLatin1String(l.in), QStringLiteral("HH:mm")),
                  QTime::fromString(QLatin1String(l.out), QStringLiteral("HH:mm")), QStringLiteral("%1").arg(l.job, 8, 10, QLatin1Char('0')),
                  QString::fromLatin1(l.code));

    // Produced quantities and minutes from the terminals, on a few days of
    // every month of this year so far, around each operation's standard.
    const struct { const char *empl; const char *dept; const char *opn; double perHour; int minutes; } work[] = {
        {"02", "02", "002", 4650, 300}, {"03", "02", "002", 5200, 240}, {"02", "02", "001", 1.1, 45},
        {"06", "03", "001", 2900, 120}, {"06", "03", "002", 4300, 150}, {"05", "01", "003", 5.5, 60},
        {"01", "01", "001", 1.8, 200}, {"01", "01", "002", 4.2, 90}, {"03", "03", "003", 1400, 180},
    };
    auto insE = db.prepare(QStringLiteral("INSERT INTO EMPLSTDDETL (EMPLID, DEPTID, OPN, DATE, STD, TIME) VALUES (?,?,?,?,?,?)"));
    auto insD = db.prepare(QStringLiteral("INSERT INTO DEPTSTDDETL (DEPTID, OPN, DATE, STD, TIME) VALUES (?,?,?,?,?)"));
    int n = 0;
    for (int month = 1; month <= today.month(); ++month) {
        for (int day : {4, 11, 18, 25}) {
            const QDate d(today.year(), month, day);
            // Nothing booked ahead of today, and the sample's own recent days
            // are booked above.
            if (d >= workday(today, 3))
                continue;
            for (const auto &w : work) {
                ++n;
                // A rate that wanders a little around the employee's pace.
                const double pace = 0.9 + 0.2 * ((n * 37) % 11) / 10.0;
                const int minutes = w.minutes + (n % 4) * 15;
                // For the first row, n = 1, pace is 0.98 and minutes are 300 + 15 = 315, so qty is
                // round(4650 × 0.98 × 315 / 60) = 23924.
                const double qty = std::round(w.perHour * pace * minutes / 60.0);
                // Both rows are stamped at 16:00 of their day.
                insE.exec({w.empl, w.dept, w.opn, QDateTime(d, QTime(16, 0)), qty, minutes});
                insD.exec({w.dept, w.opn, QDateTime(d, QTime(16, 0)), qty, minutes});
            }
        }
    }
}

} // namespace dk
