/*
 * Builds the overdue-work report into MAXJOBS and WIPDUE. build loads a text per department
 * operation and the employee names, then reads every booking of the jobs due by today that pass
 * the choices. For each job it finds the first moment of work and the latest end of real work.
 * MAXJOBS takes that last moment per job, and WIPDUE takes one row per distinct place and employee
 * on the job's last working day. createTables must run before build, and selectSql reads WIPDUE
 * back in report order.
 */
#include "WipDueStore.h"

#include "database/ResultTable.h"
#include "platform/db/Database.h"
#include "platform/db/Values.h"

#include <QHash>
#include <QSet>

namespace dk::cost {

using namespace db;

namespace {

FieldDef sizedText(const char *name, int size)
{
    return FieldDef::text(name, size).zeroLength();
}

const ResultTable &maxJobsTable()
{
    static const ResultTable table(QStringLiteral("MAXJOBS"),
                                   {FieldDef::text("JOB", 8).req(), ResultTable::date(QStringLiteral("LASTDATE")),
                                    ResultTable::date(QStringLiteral("LASTDATE2"))},
                                   {IndexDef{QStringLiteral("PrimaryKey"), {QStringLiteral("JOB")}, true}});
    return table;
}

const ResultTable &dueTable()
{
    static const ResultTable table(QStringLiteral("WIPDUE"),
                                   {ResultTable::date(QStringLiteral("DUEDATE")), ResultTable::date(QStringLiteral("STARTDATE")),
                                    ResultTable::date(QStringLiteral("ACTUALSTARTDATE")), sizedText("SACTUALSTARTDATE", 20),
                                    ResultTable::whole(QStringLiteral("LATEDAYS")), FieldDef::text("JOB", 8).req(),
                                    ResultTable::whole(QStringLiteral("QTY")), sizedText("CLIENT", 25), sizedText("DSCR", 47),
                                    sizedText("LASTLOCN", 80), sizedText("EMPLID", 4), sizedText("NAME", 50)});
    return table;
}

} // namespace

void WipDueStore::createTables(Database &result)
{
    maxJobsTable().create(result);
    dueTable().create(result);
}

QString WipDueStore::startText(const QDateTime &t)
{
    // An invalid time gives an empty text.
    if (!t.isValid())
        return {};
    const QTime tm = t.time();
    // A 12-hour clock: 13:05 gives "1:05 pm", and 00:30 gives "12:30 am" with the two-digit year
    // date before it.
    const int h12 = tm.hour() % 12 == 0 ? 12 : tm.hour() % 12;
    return t.date().toString(QStringLiteral("MM/dd/yy")) + QStringLiteral(" %1:%2 %3")
                                                                .arg(h12)
                                                                .arg(tm.minute(), 2, 10, QLatin1Char('0'))
                                                                .arg(tm.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString WipDueStore::selectSql(int sort)
{
    return sort == WipCriteria::ByDate
        ? QStringLiteral("SELECT * FROM WIPDUE ORDER BY STARTDATE, JOB, LASTLOCN, EMPLID;")
        : QStringLiteral("SELECT * FROM WIPDUE ORDER BY JOB, LASTLOCN, EMPLID;");
}

namespace {

// Moments as minutes counted from day 0 of the Julian calendar: cheap to
// compare, and free of any time zone.
qint64 moment(const QDate &day, const QTime &t)
{
    // Seconds are dropped: 09:30:45 on a day counts as that day's Julian number times 1440, plus
    // 570.
    return day.toJulianDay() * 1440 + t.msecsSinceStartOfDay() / 60000;
}

QDateTime momentTime(qint64 m)
{
    const QDate day = QDate::fromJulianDay(m / 1440);
    // Reverses moment: whole days from m / 1440 and the time from the remaining minutes. The
    // result is marked UTC so that no zone shift moves it.
    return QDateTime(day, QTime(0, 0).addSecs(int(m % 1440) * 60), Qt::UTC);
}

struct Booking {
    QDate day;
    qint64 start = 0, end = 0;
    QString opcode, empl;
};

struct DueJob {
    QString job;
    QVariant due, start, qty;
    QString client, desc;
    QList<Booking> bookings;
};

} // namespace

void WipDueStore::build(Database &main, Database &result, const WipCriteria &c, const QDate &today,
                        const std::function<void(const QString &)> &step)
{
    step(QStringLiteral("Deleting table..."));

    step(QStringLiteral("Retrieving Relevant Jobs..."));
    // Where each operation is, and who each employee is.
    QHash<QString, QString> places;
    main.forEach(QStringLiteral("SELECT OPN.DEPTID AS DEPTID, OPN.OPN AS OPN, DEPTS.DEPT AS DEPT, OPN.\"DESC\" AS DESCR "
                                "FROM OPN INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID"),
                 {}, [&](const Row &r) {
                     // Keys are DEPTID and OPN joined and upper-cased, to match a booking's
                     // upper-cased OPCODE below. The value reads "dept, description".
                     places.insert((r.text(QStringLiteral("DEPTID")) + r.text(QStringLiteral("OPN"))).toUpper(),
                                   r.text(QStringLiteral("DEPT")).trimmed() + QStringLiteral(", ") + r.text(QStringLiteral("DESCR")).trimmed());
                     return true;
                 });
    QHash<QString, QString> names;
    main.forEach(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES"), {}, [&](const Row &r) {
        names.insert(r.text(QStringLiteral("EMPLID")).toUpper(), r.text(QStringLiteral("NAME")));
        return true;
    });

    // Every booking of the jobs due by today (whole days) that pass the choices.
    QVariantList params{QVariant(today.addDays(1))};
    const QString sql = QStringLiteral("SELECT JOBLOG.JOB AS JOB, JOBLOG.DUEDATE AS DUEDATE, JOBLOG.STARTDATE AS STARTDATE, "
                                       "JOBLOG.QTY AS QTY, JOBLOG.ACCTNAME AS CLIENT, JOBLOG.\"DESC\" AS DSCR, MODA.DATE AS DAY, "
                                       "MODA.LOGINTIME AS TIMEIN, MODA.LOGOUTTIME AS TIMEOUT, MODA.OPCODE AS OPCODE, MODA.EMPLID AS EMPLID "
                                       "FROM JOBLOG INNER JOIN MODA ON MODA.JOB = JOBLOG.JOB "
                                       "WHERE JOBLOG.DUEDATE < ? AND ")
        + ownTransactionSql(QStringLiteral("MODA"))
        + c.jobLogConditions(&params) + QStringLiteral(" ORDER BY JOBLOG.JOB");
    QList<DueJob> jobs;
    main.forEach(sql, params, [&](const Row &r) {
        const QString job = r.text(QStringLiteral("JOB"));
        // A new job starts only when the job number changes from the previous row.
        if (jobs.isEmpty() || jobs.last().job != job) {
            DueJob j;
            j.job = job;
            j.due = r.value(QStringLiteral("DUEDATE"));
            j.start = r.value(QStringLiteral("STARTDATE"));
            j.qty = r.value(QStringLiteral("QTY"));
            j.client = r.text(QStringLiteral("CLIENT"));
            j.desc = r.text(QStringLiteral("DSCR"));
            jobs << j;
        }
        Booking b;
        b.day = r.date(QStringLiteral("DAY"));
        const QTime in = readTime(r.value(QStringLiteral("TIMEIN")));
        const QTime out = readTime(r.value(QStringLiteral("TIMEOUT")));
        b.start = moment(b.day, in);
        // Work that ends before it starts ended the next day.
        b.end = moment(out < in ? b.day.addDays(1) : b.day, out);
        b.opcode = r.text(QStringLiteral("OPCODE")).trimmed();
        b.empl = r.text(QStringLiteral("EMPLID"));
        jobs.last().bookings << b;
        return true;
    });

    QList<QVariantList> lastMoments, due;
    for (const DueJob &j : jobs) {
        // The first moment of work, and the last that is no lunch, break or
        // shift code (those begin "88"; material has no code at all).
        qint64 first = -1, last = -1;
        QDate lastDay;
        for (const Booking &b : j.bookings) {
            if (!b.day.isValid())
                continue;
            if (first < 0 || b.start < first)
                first = b.start;
            if (b.opcode.isEmpty() || b.opcode.startsWith(QLatin1String("88")))
                continue;
            // lastDay is the booking's own day, even when its end falls after midnight.
            if (last < 0 || b.end > last) {
                last = b.end;
                lastDay = b.day;
            }
        }
        // A job with only breaks, shift codes or material is left out of both tables.
        if (last < 0)
            continue;
        // The values follow the MAXJOBS columns: JOB, then LASTDATE as the last moment, then
        // LASTDATE2 as its day.
        lastMoments << QVariantList{j.job, momentTime(last), QVariant(lastDay)};
        const QDateTime started = momentTime(first);
        const QString startedText = startText(started);
        // Where and by whom the job was worked on its last working day.
        QSet<QString> seen;
        // Days from due date to today, e.g. due three days ago gives 3, due today gives 0.
        const int lateDays = int(readDate(j.due).daysTo(today));
        for (const Booking &b : j.bookings) {
            if (b.day != lastDay)
                continue;
            const auto place = places.constFind(b.opcode.toUpper());
            const auto name = names.constFind(b.empl.toUpper());
            // Only bookings whose operation and employee are both on file produce a row.
            if (place == places.cend() || name == names.cend())
                continue;
            // An employee working the same place several times on that day yields one row only.
            const QString key = *place + QLatin1Char('\n') + b.empl.toUpper();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // The values follow the WIPDUE column order; ACTUALSTARTDATE and its text both come
            // from the job's first moment.
            due << QVariantList{j.due, j.start, started, startedText, lateDays, j.job, j.qty, j.client, j.desc, *place, b.empl, *name};
        }
    }
    // Both tables are filled in one transaction, committed only after both fills return.
    Transaction t(result);
    maxJobsTable().fill(result, lastMoments);
    dueTable().fill(result, due);
    t.commit();
}

} // namespace dk::cost
