/*
 * Writes the sample bookings into JOB, MODA and the employee's daily summary, and steps back over
 * working days. A labour line goes to JOB and to the summary. A material booking writes one
 * zero-length MODA row and two JOB lines, ORDERBY 1 holding the stock id and ORDERBY 2 the
 * quantity, which linkSampleLabour treats as a pair.
 */
#include "SampleBookings.h"
#include "platform/text/HoursMinutes.h"

#include "platform/db/Database.h"
#include "shop/labour/TimeEntryStore.h"

namespace dk::sample {

QDate workdaysBack(QDate d, int k)
{
    // Days 6 and 7 are Saturday and Sunday. Starting from a Sunday with k = 1, the result is
    // Thursday: first back to Friday, then one more working day.
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    while (k-- > 0) {
        d = d.addDays(-1);
        while (d.dayOfWeek() > 5)
            d = d.addDays(-1);
    }
    return d;
}

QString elapsedText(const QTime &in, const QTime &out)
{
    // Whole minutes from in to out: 8:00 to 10:45 gives 165.
    return text::hoursText(in.secsTo(out) / 60, 2);
}

void addJobLine(db::Database &db, const QDate &day, const QString &empl, const QTime &in, const QTime &out, const QString &job,
                const QString &code)
{
    db.insert(QStringLiteral("JOB"), {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE"},
              {job, day, empl, in, out, elapsedText(in, out), code});
    // The summary receives the same minute count as the elapsed text.
    labour::addEmplMinutes(db, empl, day, in.secsTo(out) / 60);
}

void addMaterialBooking(db::Database &db, const QDate &day, const QString &empl, const QTime &at, const QString &job,
                        const QString &stock, double qty)
{
    const QDateTime when(day, at);
    // A material booking takes no time: the login equals the logout and the elapsed time is
    // "00:00".
    db.insert(
        QStringLiteral("MODA"),
        {"DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "SLOGINTIME", "SLOGOUTTIME", "ELAPSED", "JOB", "MATLCODE", "QTY", "TERM"},
        {day, empl, when, when, at.toString("HH:mm"), at.toString("HH:mm"), QStringLiteral("00:00"), job, stock, qty, 0});
    // The stock line comes first with ORDERBY 1, and the quantity line follows with ORDERBY 2.
    db.insert(QStringLiteral("JOB"), {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE", "ORDERBY"},
              {job, day, empl, when, when, QStringLiteral("00:00"), stock, 1});
    db.insert(QStringLiteral("JOB"), {"JOB", "DATE", "EMPLID", "LOGINTIME", "LOGOUTTIME", "ELAPSED", "CODE", "ORDERBY"},
              {job, day, empl, when, when, QStringLiteral("00:00"), QString::number(qty), 2});
}

} // namespace dk::sample
