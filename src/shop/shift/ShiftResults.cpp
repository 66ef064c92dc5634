/*
 * Defines four result tables and fills them for the shift screens. Each table is a function-local
 * static, built with its column list on first use. The create functions make a table in the result
 * database. The fill functions turn each row into a value list whose order must match that table's
 * columns. fillShiftDayTables gathers one day from the main database, groups it by employee and
 * computes each employee's figures. It then writes the SHIFTDAY and SHIFTFIG tables inside one
 * transaction, returning the figures of the employee on screen.
 */
#include "ShiftResults.h"

#include "ShiftClock.h"

#include "database/ResultTable.h"
#include "platform/db/Database.h"

#include <QLocale>

#include <map>

namespace dk::shift {

namespace {

db::FieldDef text(const char *name)
{
    return ResultTable::text(QString::fromLatin1(name));
}

db::FieldDef whole(const char *name)
{
    return ResultTable::whole(QString::fromLatin1(name));
}

const ResultTable &summaryTable()
{
    static const ResultTable table(QStringLiteral("SUMSHIFT"),
                                   {ResultTable::date(QStringLiteral("DATE")), text("EMPLID"), text("NAME"), whole("AVAIL"),
                                    whole("CHG"), whole("LOGGED"), text("TIMEIN"), text("TIMEOUT"), whole("ATTEND"),
                                    whole("UNATTEND")});
    return table;
}

const ResultTable &timeClockTable()
{
    static const ResultTable table(QStringLiteral("TIMECLOCK"),
                                   {text("EMPLID"), ResultTable::date(QStringLiteral("DATE")), text("NAME"), text("PHONE"),
                                    text("SSN"), whole("HRSPERDAY"), text("TIMEIN"), text("TIMEOUT"), whole("ATTEND"),
                                    whole("LUNCH"), whole("BREAKS"), whole("REGTIME"), whole("OTIME"), whole("PAYTOT")});
    return table;
}

const ResultTable &dayTable()
{
    static const ResultTable table(QStringLiteral("SHIFTDAY"),
                                   {whole("SEQ"), text("EMPLID"), text("NAME"), ResultTable::date(QStringLiteral("DATE")),
                                    text("JOB"), text("CODE"), text("DSC"), text("Q"), text("TIMEIN"), text("TIMEOUT"),
                                    text("ELAP"), ResultTable::number(QStringLiteral("V"))});
    return table;
}

const ResultTable &figuresTable()
{
    static const ResultTable table(QStringLiteral("SHIFTFIG"),
                                   {text("EMPLID"), text("NAME"), text("CHARGEABLE"), text("LOGGED"), text("EFF"),
                                    text("ATTENDED"), text("NOTLOGGED"), text("UNACCOUNTED"), text("TOTQTY"), text("TOTVALUE")});
    return table;
}

QVariant availOf(const SummaryRow &r)
{
    // Testing the optional, not its value, leaves AVAIL empty for an employee without daily hours
    // rather than writing the 0 that availMinutes would give; hours on file as 0 still write 0.
    return r.availHours ? QVariant(r.availMinutes()) : QVariant();
}

} // namespace

void createSummaryTable(db::Database &result)
{
    summaryTable().create(result);
}

void fillSummaryTable(db::Database &result, const QList<SummaryRow> &rows)
{
    summaryTable().fill(result, rows, [](const SummaryRow &r) {
        // Values in SUMSHIFT column order, from DATE to UNATTEND; the clock times go out as text
        // and the durations as whole minutes.
        return QVariantList{QVariant(r.date), r.emplId, r.name, availOf(r), r.chargeableMinutes, r.loggedMinutes,
                            clockText(r.timeIn), clockText(r.timeOut), r.attendedMinutes(), r.unattendedMinutes()};
    });
}

void createTimeClockTable(db::Database &result)
{
    timeClockTable().create(result);
}

void fillTimeClockTable(db::Database &result, const QList<SummaryRow> &rows)
{
    timeClockTable().fill(result, rows, [](const SummaryRow &r) {
        // HRSPERDAY receives the daily hours as minutes through availOf, so 7.5 hours on file is
        // written as 450.
        return QVariantList{r.emplId, QVariant(r.date), r.name, r.phone, r.ssn, availOf(r), clockText(r.timeIn),
                            clockText(r.timeOut), r.attendedMinutes(), r.lunchMinutes, r.breakMinutes, r.regularMinutes(),
                            r.overtimeMinutes(), r.payableMinutes()};
    });
}

void createShiftDayTables(db::Database &result)
{
    dayTable().create(result);
    figuresTable().create(result);
}

ShiftFigures fillShiftDayTables(db::Database &main, db::Database &result, const QDate &day, const QString &shownEmployee,
                                const QString &lunchCode)
{
    // Every employee of the day, so that the report can print them all;
    // each with the figures of his own day.
    std::map<QString, QList<ShiftEntry>> people;
    // An empty employee id sets no employee condition, so this reads every employee's entries of
    // the day, already in start order.
    for (const ShiftEntry &e : shiftEntries(main, QString(), day))
        people[e.emplId] << e;
    // operator[] adds an empty list only when the shown employee has no entries, so that employee
    // still gets a figures row.
    people[shownEmployee]; // the employee shown, also without entries
    const QMap<QString, QString> names = employeeNames(main);

    const QLocale english(QLocale::English);
    QList<QVariantList> entries, figures;
    ShiftFigures shown;
    // One counter across all employees, pre-incremented, so SEQ starts at 1 and never repeats
    // within the day.
    int seq = 0;
    for (const auto &[empl, own] : people) {
        // Material rows show their quantity without decimals in English grouping (5000 becomes
        // "5,000", a missing quantity "0"); labour rows show "---".
        for (const ShiftEntry &e : own)
            entries << QVariantList{++seq, e.emplId, names.value(e.emplId), QVariant(day), e.job, e.code, e.desc,
                                    e.material ? english.toString(e.qty.value_or(0), 'f', 0) : QStringLiteral("---"),
                                    e.timeIn, e.timeOut, e.elapsed, e.value};
        // Each employee's figures come from that employee's own entries plus the queries
        // shiftFigures runs on the main database.
        const ShiftFigures f = shiftFigures(main, empl, day, own, lunchCode);
        // Because the shown employee was inserted above and map keys are unique, this matches
        // exactly once.
        if (empl == shownEmployee)
            shown = f;
        figures << QVariantList{empl, names.value(empl), f.chargeableText(), f.loggedText(), f.efficiencyText(), f.attendedText(),
                                f.notLoggedText(), f.unaccountedText(), f.qtyText(), f.valueText()};
    }
    // Both tables are filled under one transaction and committed only after both fills have run.
    db::Transaction t(result);
    dayTable().fill(result, entries);
    figuresTable().fill(result, figures);
    t.commit();
    return shown;
}

} // namespace dk::shift
