/*
 * Writes the booked history of sample jobs 1001 and 1002. Labour lines go to MODA, MODASTD and JOB
 * and add to the employee's day in EMPL_SUMMARY. Paper issues go to MODA, to two JOB rows and to a
 * negative INV row. Every date is counted back in weekdays from today, so the history lies just
 * behind whatever day it is made.
 */
#include "SampleWip.h"

#include "platform/db/Database.h"

#include <QDateTime>
#include <QTime>

namespace dk {

using namespace db;

namespace {

QString jobNo(int n) { return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0')); }

// A weekend day first falls back to Friday, then each of the k steps skips Saturday and Sunday;
// from a Wednesday, k = 3 gives the Friday before.
QDate workdaysBack(QDate d, int k)
{
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    while (k-- > 0) {
        d = d.addDays(-1);
        while (d.dayOfWeek() > 5)
            d = d.addDays(-1);
    }
    return d;
}

void labour(Database &db, const QDate &day, const QString &empl, const QTime &in, const QTime &out, const QString &job, const QString &code)
{
    // Whole minutes between the times, and the same as HH:MM text; 08:00 to 10:15 gives 135 and
    // 02:15.
    const int minutes = in.secsTo(out) / 60;
    const QString el = QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    db.exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE, TERM) "
                           "VALUES (?,?,?,?,?,?,?,?,?,0)"),
            {day, empl, in, out, in.toString("HH:mm"), out.toString("HH:mm"), el, job, code});
    db.exec(QStringLiteral("INSERT INTO MODASTD (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, OPCODE) "
                           "VALUES (?,?,?,?,?,?,?,?,?)"),
            {day, empl, in, out, in.toString("HH:mm"), out.toString("HH:mm"), el, job, code});
    db.exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE) VALUES (?,?,?,?,?,?,?)"),
            {job, day, empl, in, out, el, code});
    // The UPDATE runs first and its count of changed rows decides, so only an employee's first
    // line of a day inserts. For example, employee 02's three lines on job 1001 on one day total
    // 30 + 80 + 20 = 130 minutes.
    if (db.exec(QStringLiteral("UPDATE EMPL_SUMMARY SET MINUTES = MINUTES + ? WHERE EmplNo = ? AND DATE = ?"), {minutes, empl, day}) == 0)
        db.exec(QStringLiteral("INSERT INTO EMPL_SUMMARY (EmplNo, DATE, MINUTES) VALUES (?,?,?)"), {empl, day, minutes});
}

void material(Database &db, const QDate &day, const QString &empl, const QTime &at, const QString &job, const QString &stock, double qty)
{
    const QDateTime when(day, at);
    // A material issue is a zero-length MODA row: log-in and log-out are the same moment, ELAPSED
    // is 00:00, and the stock code and quantity are filled.
    db.exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, SLOGINTIME, SLOGOUTTIME, ELAPSED, JOB, MATLCODE, QTY, TERM) "
                           "VALUES (?,?,?,?,?,?,'00:00',?,?,?,0)"),
            {day, empl, when, when, at.toString("HH:mm"), at.toString("HH:mm"), job, stock, qty});
    // JOB carries the issue as two rows at the same moment: ORDERBY 1 holds the stock code and
    // ORDERBY 2 the quantity as text, e.g. 1100.
    db.exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) VALUES (?,?,?,?,?,'00:00',?,1)"),
            {job, day, empl, when, when, stock});
    db.exec(QStringLiteral("INSERT INTO JOB (JOB, DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, CODE, ORDERBY) VALUES (?,?,?,?,?,'00:00',?,2)"),
            {job, day, empl, when, when, QString::number(qty)});
    // When STOCK lacks the code, the INV row is still written, with QString() for DESC and SIZE;
    // its quantity is negated.
    const auto s = db.first(QStringLiteral("SELECT \"DESC\", SIZE FROM STOCK WHERE STOCKID = ?"), {stock});
    db.exec(QStringLiteral("INSERT INTO INV (DATE, TERMID, EMPLID, TIME, JOB, MATLCODE, \"DESC\", SIZE, QTY) VALUES (?,'00',?,?,?,?,?,?,?)"),
            {day, empl, when, job, stock, s ? s->text("DESC") : QString(), s ? s->text("SIZE") : QString(), -qty});
}

} // namespace

void FillSampleWip(Database &db, const QDate &today)
{
    const struct { int job; int daysAgo; const char *empl; const char *in; const char *out; const char *code; } lines[] = {
        // Business cards for Acme: design, plates, press, cutting, delivery.
        {1001, 12, "01", "08:00", "10:15", "01001"}, {1001, 12, "01", "13:00", "13:45", "01002"},
        {1001, 11, "01", "08:30", "09:15", "01003"}, {1001, 11, "02", "09:30", "10:00", "02001"},
        {1001, 11, "02", "10:00", "11:20", "02002"}, {1001, 11, "02", "11:20", "11:40", "02003"},
        {1001, 10, "03", "08:00", "09:10", "03001"}, {1001, 10, "06", "14:00", "14:45", "04001"},
        // Letterhead for Blue Oak: two colours on the press.
        {1002, 10, "05", "09:00", "11:30", "01001"}, {1002, 9, "05", "08:00", "08:40", "01003"},
        {1002, 9, "02", "13:00", "13:45", "02001"},  {1002, 9, "02", "13:45", "16:15", "02002"},
        {1002, 8, "02", "08:00", "08:30", "02001"},  {1002, 8, "02", "08:30", "10:30", "02002"},
        {1002, 8, "03", "13:00", "14:30", "03001"},  {1002, 8, "06", "15:00", "15:40", "04001"},
    };
    for (const auto &l : lines)
        labour(db, workdaysBack(today, l.daysAgo), QString::fromLatin1(l.empl), QTime::fromString(l.in, "HH:mm"),
               QTime::fromString(l.out, "HH:mm"), jobNo(l.job), QString::fromLatin1(l.code));

    // Each issue falls on the day, and has the employee, of one of its job's labour lines above,
    // near that line's time; e.g. 09:25 just before employee 02's 09:30 line.
    const struct { int job; int daysAgo; const char *empl; const char *time; const char *stock; double qty; } mats[] = {
        {1001, 11, "02", "09:25", "0310", 1100}, {1002, 9, "02", "12:50", "0102", 2600},
        {1002, 8, "02", "08:10", "0102", 2600},  {1002, 8, "06", "15:05", "0901", 100},
    };
    for (const auto &m : mats)
        material(db, workdaysBack(today, m.daysAgo), QString::fromLatin1(m.empl), QTime::fromString(m.time, "HH:mm"), jobNo(m.job),
                 QString::fromLatin1(m.stock), m.qty);
}

} // namespace dk
