/*
 * Reads the terminal transactions in MODA, joined to employees, operations, departments and stock.
 * It produces a summary row per employee and day, a day's priced entries, and the figures and
 * footer texts of one employee's day. modaFilter builds the shared WHERE tail and appends its
 * parameters in placeholder order. summaryShift groups one ordered scan into employee-day rows.
 * shiftFigures combines the entries from shiftEntries with its own query over every transaction of
 * the day. Times are handled as minutes after midnight.
 */
#include "ShiftStore.h"

#include "ShiftClock.h"

#include "shop/cost/CostRule.h"
#include "platform/db/Row.h"
#include "platform/db/Scan.h"
#include "platform/db/Values.h"
#include "platform/text/HoursMinutes.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace dk::shift {

using namespace db;

// A transaction's operation: its code is the department id followed by the
// operation number, so the statements look the operation up by its key for
// each transaction rather than scanning the operations for each one.

namespace {

std::optional<double> optionalNumber(const Row &r, const QString &name)
{
    // A null column becomes nullopt, so a missing operation percent stays distinct from 0.
    if (r.isNull(name))
        return std::nullopt;
    return r.number(name);
}

// Conditions on MODA for an employee and a range of whole days.
QString modaFilter(const QString &emplId, const shop::DateRange &range, QVariantList &params)
{
    // Each term's parameter is appended as the term is added, so the parameters follow the
    // placeholders' order; an empty employee id adds no employee term.
    QStringList terms;
    if (!emplId.isEmpty()) {
        terms << QStringLiteral("MODA.EMPLID = ?");
        params << emplId;
    }
    const QString dates = shop::dateRangeSql(QStringLiteral("MODA.DATE"), range, &params);
    if (!dates.isEmpty())
        terms << dates;
    // The leading " AND " lets callers append the result after an existing condition; no terms
    // gives an empty text, which adds nothing.
    return terms.isEmpty() ? QString() : QStringLiteral(" AND ") + terms.join(QStringLiteral(" AND "));
}

QString percentText(double ratio)
{
    // The ratio is taken to a whole percent: 0.974 gives "97%", 1.0 gives "100%" and 12.5 gives
    // "1,250%".
    return QLocale(QLocale::English).toString(std::round(ratio * 100), 'f', 0) + QLatin1Char('%');
}

} // namespace

int SummaryRow::availMinutes() const
{
    // Hours are rounded to whole minutes: 7.5 gives 450; no hours on file gives 0.
    return availHours ? int(std::lround(*availHours * 60)) : 0;
}

int SummaryRow::unattendedMinutes() const
{
    const int avail = availMinutes();
    // The upper bound is kept at 0 or more because std::clamp needs low not above high; with 480
    // available, 450 attended gives 30, and 500 attended gives 0.
    return std::clamp(avail - attendedMinutes(), 0, std::max(avail, 0));
}

int SummaryRow::regularMinutes() const
{
    // With 480 available, 570 attended and 30 lunch, payable is 540 and regular 480; without hours
    // on file all payable time is regular.
    if (!availHours)
        return payableMinutes();
    return std::min(availMinutes(), payableMinutes());
}

int SummaryRow::overtimeMinutes() const
{
    // Continuing that example, 570 − 480 − 30 gives 60 minutes of overtime; with no hours on file
    // the result is always 0.
    return std::max(attendedMinutes() - regularMinutes() - lunchMinutes, 0);
}

QList<SummaryRow> summaryShift(Database &db, const QString &emplId, const shop::DateRange &range,
                               const QString &lunchCode, const QString &breakCode)
{
    QVariantList params;
    // params is filled by modaFilter and bound through the %1 placeholder in the query below.
    const QString where = modaFilter(emplId, range, params);
    // The employees once; each entry names its employee's row.
    struct Employee {
        QString name, phone, ssn;
        std::optional<double> availHours;
    };
    const auto optionalAt = [](const ScanRow &r, int column) { return r.isNull(column) ? std::nullopt : std::optional<double>(r.number(column)); };
    // Employees are keyed by rowid and loaded once, so each transaction finds its name, phone, SSN
    // and hours through the joined rowid without another query.
    QHash<qint64, Employee> employees;
    db.scan(QStringLiteral("SELECT rowid, NAME, PHONE, SSN, HRSPERDAY FROM EMPLOYEES"), {}, [&](const ScanRow &r) {
        employees.insert(r.integer(0), {QString::fromUtf8(r.text(1)), QString::fromUtf8(r.text(2)), QString::fromUtf8(r.text(3)), optionalAt(r, 4)});
        return true;
    });
    // The inner joins keep only transactions whose code is an operation of a department and whose
    // employee is on file. Sorting by date then employee makes each employee-day one consecutive
    // run of rows.
    const QString sql = QStringLiteral(
                            "SELECT MODA.DATE, MODA.EMPLID, EMPLOYEES.rowid, MODA.SLOGINTIME, MODA.SLOGOUTTIME, MODA.ELAPSED, OPN.PERCENT, "
                            "MODA.OPCODE "
                            "FROM MODA INNER JOIN EMPLOYEES ON MODA.EMPLID = EMPLOYEES.EMPLID "
                            "INNER JOIN OPN ON OPN.DEPTID = SUBSTR(MODA.OPCODE, 1, 2) AND OPN.OPN = SUBSTR(MODA.OPCODE, 3) "
                            "AND MODA.OPCODE = OPN.DEPTID || OPN.OPN "
                            "INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID "
                            "WHERE MODA.OPCODE IS NOT NULL%1 "
                            "ORDER BY MODA.DATE, MODA.EMPLID")
                            .arg(where);
    // The entries read where the engine holds them, a day at a time.
    const QByteArray lunch = lunchCode.toUtf8(), breaks = breakCode.toUtf8();
    QList<SummaryRow> rows;
    // At most a row per employee and day: room for them at once where the
    // range has both ends, rather than growing the list row by row.
    if (!range.first.isNull() && !range.last.isNull() && range.first <= range.last)
        rows.reserve(qMin<qint64>((range.first.daysTo(range.last) + 1) * (emplId.isEmpty() ? employees.size() : 1), 1 << 16));
    // groupEmpl keeps the run's raw id bytes, so the common case compares bytes without converting
    // to QString.
    QByteArray groupEmpl; // the employee of the last row's day as stored
    db.scan(sql, params, [&](const ScanRow &r) {
        const QDate date = readDate(r.text(0));
        const QByteArrayView empl = r.text(1);
        // A negative start minute is taken as 0.
        const int start = std::max(clockMinutes(r.text(3)), 0);
        const int stop = stopMinutes(start, clockMinutes(r.text(4)));
        // The byte match is tried first; the case-insensitive fallback puts ids differing only in
        // case into the same run.
        const bool sameEmployee = !rows.isEmpty()
            && (empl == groupEmpl || rows.last().emplId.compare(QString::fromUtf8(empl), Qt::CaseInsensitive) == 0);
        // A new row starts when the date or employee changes, with its span seeded from this first
        // transaction.
        if (rows.isEmpty() || rows.last().date != date || !sameEmployee) {
            // The join on EMPLOYEES means the joined rowid is one of those loaded above.
            const Employee &e = *employees.constFind(r.integer(2));
            SummaryRow s;
            s.date = date;
            s.emplId = QString::fromUtf8(empl);
            s.name = e.name;
            s.phone = e.phone;
            s.ssn = e.ssn;
            s.availHours = e.availHours;
            s.timeIn = start;
            s.timeOut = stop;
            rows << s;
            groupEmpl = empl.toByteArray();
        }
        SummaryRow &s = rows.last();
        // Elapsed time that does not read as minutes counts as 0.
        const int minutes = text::storedMinutes(r.text(5)).value_or(0);
        s.loggedMinutes += minutes;
        const QByteArrayView code = r.text(7);
        // An empty code never matches, and a lunch or break transaction still counts in logged
        // time above.
        if (!lunch.isEmpty() && code == lunch)
            s.lunchMinutes += minutes;
        if (!breaks.isEmpty() && code == breaks)
            s.breakMinutes += minutes;
        // Whether the time is chargeable is decided by cost::isChargeable from the operation's
        // percent, with a null percent passed as no value.
        if (cost::isChargeable(optionalAt(r, 6)))
            s.chargeableMinutes += minutes;
        // Each transaction widens the day's span to its earliest start and latest stop.
        s.timeIn = std::min(s.timeIn, start);
        s.timeOut = std::max(s.timeOut, stop);
        return true;
    });
    return rows;
}

SummaryTotals totalsOf(const QList<SummaryRow> &rows)
{
    // The totals are qint64, so summing minutes over many rows does not overflow int.
    SummaryTotals t;
    for (const SummaryRow &r : rows) {
        t.avail += r.availMinutes();
        t.chargeable += r.chargeableMinutes;
        t.logged += r.loggedMinutes;
        t.attended += r.attendedMinutes();
        t.unattended += r.unattendedMinutes();
    }
    return t;
}

QList<ShiftEntry> shiftEntries(Database &db, const QString &emplId, const QDate &day)
{
    QVariantList params;
    // The range {day, day} limits the query to that single day.
    const QString where = modaFilter(emplId, {day, day}, params);
    // Material first within an equal start, as the grid has always shown them.
    const QString sql = QStringLiteral(
                            "SELECT 0 AS KIND, MODA.rowid AS RID, MODA.DATE AS DATE, MODA.EMPLID AS EMPLID, "
                            "MODA.SLOGINTIME AS TIMEIN, MODA.SLOGOUTTIME AS TIMEOUT, MODA.LOGINTIME AS NTIMEIN, MODA.JOB AS JOB, "
                            "'' AS DEPTID, NULL AS PCT, NULL AS CPH, STOCK.STOCKID AS CODE, STOCK.\"DESC\" AS DSC, MODA.QTY AS QTY, "
                            "MODA.ELAPSED AS ELAPSED, STOCK.THOUSPERCTN AS THOUSPERCTN, STOCK.COST1RATE AS R1, "
                            "STOCK.COST2RATE AS R2, STOCK.COST3RATE AS R3, STOCK.COST2IND AS I2, STOCK.COST3IND AS I3 "
                            "FROM MODA INNER JOIN STOCK ON MODA.MATLCODE = STOCK.STOCKID WHERE 1 = 1%1 "
                            "UNION ALL "
                            "SELECT 1, MODA.rowid, MODA.DATE, MODA.EMPLID, MODA.SLOGINTIME, MODA.SLOGOUTTIME, MODA.LOGINTIME, "
                            "MODA.JOB, OPN.DEPTID, OPN.PERCENT, DEPTS.CostPerHour, MODA.OPCODE, DEPTS.DEPT || '-' || OPN.\"DESC\", "
                            "NULL, MODA.ELAPSED, NULL, NULL, NULL, NULL, NULL, NULL "
                            "FROM MODA INNER JOIN OPN ON OPN.DEPTID = SUBSTR(MODA.OPCODE, 1, 2) AND OPN.OPN = SUBSTR(MODA.OPCODE, 3) "
                            "AND MODA.OPCODE = OPN.DEPTID || OPN.OPN "
                            "INNER JOIN DEPTS ON DEPTS.DEPTID = OPN.DEPTID WHERE 1 = 1%1 "
                            "ORDER BY TIMEIN, NTIMEIN, JOB, KIND, DEPTID, CODE, RID")
                            .arg(where);
    // The filter's placeholders occur once in each half of the UNION, so the parameters are bound
    // twice, in the same order.
    QVariantList both = params;
    both += params;
    QList<ShiftEntry> entries;
    db.forEach(sql, both, [&](const Row &r) {
        ShiftEntry e;
        e.material = r.integer(QStringLiteral("KIND")) == 0;
        e.date = r.date(QStringLiteral("DATE"));
        e.emplId = r.text(QStringLiteral("EMPLID"));
        e.timeIn = r.text(QStringLiteral("TIMEIN"));
        e.timeOut = r.text(QStringLiteral("TIMEOUT"));
        e.job = r.text(QStringLiteral("JOB"));
        e.deptId = r.text(QStringLiteral("DEPTID"));
        e.percent = optionalNumber(r, QStringLiteral("PCT"));
        e.code = r.text(QStringLiteral("CODE"));
        e.desc = r.text(QStringLiteral("DSC"));
        e.elapsed = r.text(QStringLiteral("ELAPSED"));
        e.minutes = text::storedMinutes(e.elapsed).value_or(0);
        if (e.material) {
            // A null quantity is read as 0, so every material entry has a quantity.
            e.qty = r.isNull(QStringLiteral("QTY")) ? 0.0 : r.number(QStringLiteral("QTY"));
            e.value = cost::materialValue(cost::stockPricingOf(r), *e.qty);
        } else {
            // Labour is priced from its minutes, the department's cost per hour and the operation
            // percent.
            e.value = cost::labourValue(e.minutes, r.number(QStringLiteral("CPH")), e.percent);
        }
        entries << e;
        return true;
    });
    return entries;
}

ShiftFigures shiftFigures(Database &db, const QString &emplId, const QDate &day, const QList<ShiftEntry> &entries,
                          const QString &lunchCode)
{
    ShiftFigures f;
    QVariantList params;
    const QString where = modaFilter(emplId, {day, day}, params);

    // Quantity, logged and lunch time count every transaction of the day.
    db.forEach(QStringLiteral("SELECT MODA.QTY AS QTY, MODA.ELAPSED AS ELAPSED, MODA.OPCODE AS OPCODE FROM MODA WHERE 1 = 1%1")
                   .arg(where),
               params, [&](const Row &r) {
                   // This query has no joins, so transactions, quantity, logged and lunch time
                   // include those missing from the entries list.
                   ++f.transactions;
                   f.totalQty += r.number(QStringLiteral("QTY"));
                   const int minutes = text::storedMinutes(r.text(QStringLiteral("ELAPSED"))).value_or(0);
                   f.loggedMinutes += minutes;
                   if (!lunchCode.isEmpty() && r.text(QStringLiteral("OPCODE")) == lunchCode)
                       f.lunchMinutes += minutes;
                   return true;
               });

    // Value and the chargeable split, over the entries listed: the value is
    // the sum of the rows as they show.
    cost::MoneyTotal value;
    // An entry with any nonzero value counts as chargeable and one worth 0 as non-chargeable,
    // material included.
    for (const ShiftEntry &e : entries) {
        value.add(e.value);
        if (e.value != 0)
            f.chargeableMinutes += e.minutes;
        else
            f.nonChargeableMinutes += e.minutes;
    }
    f.totalValue = value.value();

    // Attendance and the gaps between labour entries (and material entries
    // without a quantity), in the order of their start.
    int latestEnd = -1;
    for (const ShiftEntry &e : entries) {
        // Labour always counts here; material counts only with a missing or zero quantity.
        const bool timed = !e.material || !e.qty || *e.qty == 0;
        if (!timed)
            continue;
        const int start = std::max(clockMinutes(e.timeIn), 0);
        const int end = stopMinutes(start, clockMinutes(e.timeOut));
        if (!e.material) {
            // Only labour sets the attended span; timed material only closes gaps.
            f.firstIn = f.firstIn < 0 ? start : std::min(f.firstIn, start);
            f.lastOut = std::max(f.lastOut, end);
        }
        // Entries come in start order and latestEnd is the furthest end so far. 8:00–10:00
        // followed by 10:30–12:00 adds 30, and an overlapping 9:00–9:30 adds nothing.
        if (latestEnd >= 0 && start > latestEnd)
            f.unaccountedMinutes += start - latestEnd;
        latestEnd = std::max(latestEnd, end);
    }
    if (f.firstIn >= 0)
        f.attendedMinutes = std::max(f.lastOut - f.firstIn, 0);
    // Gaps are capped at the attended time; with no labour entry both are 0.
    f.unaccountedMinutes = std::min(f.unaccountedMinutes, f.attendedMinutes);

    // The shift: the employee's daily hours, 8 when not on file.
    const auto hrs = db.first(QStringLiteral("SELECT HRSPERDAY FROM EMPLOYEES WHERE EMPLID = ?"), {emplId});
    if (hrs && !hrs->isNull(QStringLiteral("HRSPERDAY")))
        f.shiftHours = hrs->number(QStringLiteral("HRSPERDAY"));
    // An 8-hour shift is 480 minutes; 465 logged leaves 15, and 500 logged leaves 0.
    f.notLoggedMinutes = std::max(int(std::lround(f.shiftHours * 60)) - f.loggedMinutes, 0);

    const double att = f.attendedMinutes / 60.0;
    const double lunch = f.lunchMinutes / 60.0;
    const double unacc = f.unaccountedMinutes / 60.0;
    const double nonchg = f.nonChargeableMinutes / 60.0;
    // With 8.5 hours attended, 0.5 lunch, an 8-hour shift and 0.25 unaccounted, T is 8/8 = 100%, P
    // is 8.25/8.5 ≈ 97% and NP ≈ 3%.
    f.efficiency[0] = f.shiftHours != 0 ? (att - lunch) / f.shiftHours : 0;
    f.efficiency[1] = att != 0 ? (att - unacc) / att : 0;
    f.efficiency[2] = att != 0 ? unacc / att : 0;
    // NC stays 0 unless non-chargeable time exceeds lunch, and it avoids dividing by zero when
    // attended time equals lunch.
    f.efficiency[3] = (att - lunch != 0 && nonchg - lunch > 0) ? (nonchg - lunch) / (att - lunch) : 0;
    return f;
}

QString ShiftFigures::qtyText() const
{
    // A day without transactions shows "0" rather than "0.000".
    if (transactions == 0)
        return QStringLiteral("0");
    return QLocale(QLocale::English).toString(totalQty, 'f', 3);
}

QString ShiftFigures::valueText() const
{
    return QLatin1Char('$') + QLocale(QLocale::English).toString(totalValue, 'f', 2);
}

QString ShiftFigures::chargeableText() const
{
    return hoursText(chargeableMinutes, 2);
}

QString ShiftFigures::loggedText() const
{
    return hoursText(loggedMinutes, 2);
}

QString ShiftFigures::attendedText() const
{
    if (firstIn < 0)
        return QStringLiteral("00:00-00:00");
    // A stop at midnight shows as the last minute of the day.
    const QString stop = lastOut == 24 * 60 ? QStringLiteral("23:59") : clockText(lastOut);
    return clockText(firstIn) + QLatin1Char('-') + stop;
}

QString ShiftFigures::unaccountedText() const
{
    return hoursText(unaccountedMinutes, 2);
}

QString ShiftFigures::notLoggedText() const
{
    // The text reads as shift hours, less logged, equals the rest, with "None" when nothing is
    // left.
    const QString rest = notLoggedMinutes == 0 ? QStringLiteral("None") : hoursText(notLoggedMinutes, 2);
    return hoursText(std::lround(shiftHours * 60), 2) + QLatin1Char('-') + hoursText(loggedMinutes, 2) + QLatin1Char('=') + rest;
}

QString ShiftFigures::efficiencyText() const
{
    QStringList parts;
    for (double e : efficiency)
        parts << percentText(e);
    return parts.join(QStringLiteral(", "));
}

QString efficiencyDefinitions()
{
    return QStringLiteral("T(otal) = Elapsed Time (excluding lunch) / Shift Hours\n"
                          "P(roductive) = Elapsed Time (excluding unaccounted hours) / Elapsed Time\n"
                          "NP(Non-Productive) = Unaccounted Hours / Elapsed Time\n"
                          "NC(Non-Chargeable) = Non-Chargeable Hours (excluding lunch) / Elapsed Time (excluding lunch)");
}

QMap<QString, QString> employeeNames(Database &db)
{
    QMap<QString, QString> names;
    // QMap::insert replaces, so when an id appears twice the name read last is kept.
    db.forEach(QStringLiteral("SELECT EMPLID, NAME FROM EMPLOYEES"), {}, [&](const Row &r) {
        names.insert(r.text(QStringLiteral("EMPLID")), r.text(QStringLiteral("NAME")));
        return true;
    });
    return names;
}

} // namespace dk::shift
