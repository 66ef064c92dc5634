/*
 * Turns a span of dates into what the views and queries need: the span of each date-list preset on
 * a given day, its caption, a parameterised SQL condition and a report selection formula. Every
 * builder looks only at the two ends of a DateRange and treats a null end as open, so one span
 * gives matching text, statement and formula.
 */
#include "DateRange.h"

namespace dk::shop {

namespace {

// Weekday counted from Sunday = 1 to Saturday = 7.
int weekdayFromSunday(const QDate &d)
{
    // dayOfWeek counts Monday = 1 to Sunday = 7; the modulo turns Sunday into 0, so Sunday gives
    // 1, Monday 2 and Saturday 7.
    return d.dayOfWeek() % 7 + 1;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString formulaDate(const QDate &d)
{
    // The year is padded to four digits and the month and day to two: 1 August 2007 gives "Date
    // (2007, 08, 01)".
    return QStringLiteral("Date (%1, %2, %3)").arg(d.year(), 4, 10, QLatin1Char('0')).arg(twoDigits(d.month()), twoDigits(d.day()));
}

} // namespace

bool DateRange::contains(const QDate &day) const
{
    // An invalid day is in no span, not even the all span.
    if (!day.isValid())
        return false;
    return (first.isNull() || day >= first) && (last.isNull() || day <= last);
}

QStringList datePresetNames()
{
    return {QStringLiteral("<All>"),      QStringLiteral("Today"),     QStringLiteral("Yesterday"),
            QStringLiteral("This Week"),  QStringLiteral("Last Week"), QStringLiteral("This Month"),
            QStringLiteral("Last Month"), QStringLiteral("This Year"), QStringLiteral("Last Year"),
            QStringLiteral("Custom")};
}

std::optional<DateRange> presetRange(int entry, const QDate &today)
{
    // On a Wednesday wd is 4, so this week starts 3 days back (Sunday) and last week runs from 10
    // to 4 days back, Sunday to Saturday.
    const int wd = weekdayFromSunday(today);
    const QDate monthStart(today.year(), today.month(), 1);
    switch (DatePreset(entry)) {
    case DatePreset::All:
        return DateRange::all();
    case DatePreset::Today:
        return DateRange{today, today};
    case DatePreset::Yesterday:
        return DateRange{today.addDays(-1), today.addDays(-1)};
    case DatePreset::ThisWeek:
        return DateRange{today.addDays(-wd + 1), today};
    case DatePreset::LastWeek:
        return DateRange{today.addDays(-wd - 6), today.addDays(-wd)};
    case DatePreset::ThisMonth:
        return DateRange{monthStart, today};
    case DatePreset::LastMonth:
        // The first of the previous month to the day before this month's first, whatever that
        // month's length: on 15 March 2007 it is 1 to 28 February, and in January it reaches back
        // into last December.
        return DateRange{monthStart.addMonths(-1), monthStart.addDays(-1)};
    case DatePreset::ThisYear:
        return DateRange{QDate(today.year(), 1, 1), today};
    case DatePreset::LastYear:
        return DateRange{QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    case DatePreset::Custom:
        break;
    }
    // Custom and any number that names no preset end up here.
    return std::nullopt;
}

QString dateText(const QDate &day)
{
    if (!day.isValid())
        return {};
    return twoDigits(day.month()) + QLatin1Char('/') + twoDigits(day.day()) + QLatin1Char('/')
         + QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
}

QString dateRangeText(const DateRange &range)
{
    if (range.isAll())
        return QStringLiteral("All Dates");
    if (range.last.isNull())
        return QStringLiteral("From ") + dateText(range.first);
    if (range.first.isNull())
        return QStringLiteral("Through ") + dateText(range.last);
    return dateText(range.first) + QStringLiteral(" to ") + dateText(range.last);
}

QString dateRangeSql(const QString &column, const DateRange &range, QVariantList *params)
{
    QStringList parts;
    if (!range.first.isNull()) {
        parts << column + QStringLiteral(" >= ?");
        *params << range.first;
    }
    if (!range.last.isNull()) {
        // The last day is matched as "before the next day", so values stored with a time of day on
        // the last day still match: a last day of 08/31/2007 binds 09/01/2007.
        parts << column + QStringLiteral(" < ?");
        *params << range.last.addDays(1);
    }
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString dateRangeFormula(const QString &field, const DateRange &range)
{
    QString f = field.trimmed();
    if (!f.startsWith(QLatin1Char('{')))
        f = QLatin1Char('{') + f + QLatin1Char('}');
    if (range.isAll())
        return {};
    if (!range.first.isNull() && !range.last.isNull())
        return f + QStringLiteral(" in ") + formulaDate(range.first) + QStringLiteral(" to ") + formulaDate(range.last);
    if (!range.first.isNull())
        return f + QStringLiteral(" >= ") + formulaDate(range.first);
    return f + QStringLiteral(" <= ") + formulaDate(range.last);
}

} // namespace dk::shop
