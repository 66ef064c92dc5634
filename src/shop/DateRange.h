#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace dk::shop {

// A span of whole days, both ends included. A null end is open: "<All>"
// leaves both open and so covers every date there is.
struct DateRange {
    QDate first;
    QDate last;

    static DateRange all() { return {}; }
    bool isAll() const { return first.isNull() && last.isNull(); }
    bool contains(const QDate &day) const;
    bool operator==(const DateRange &o) const { return first == o.first && last == o.last; }
};

// The ten presets of the date list, in list order.
enum class DatePreset { All, Today, Yesterday, ThisWeek, LastWeek, ThisMonth, LastMonth, ThisYear, LastYear, Custom };
QStringList datePresetNames(); // "<All>", "Today", ..., "Custom"

// The span of a preset (its entry number in the list) on the given day;
// weeks run from Sunday to Saturday. Nothing for "Custom" and for numbers
// outside the list: the date boxes then keep what they hold.
std::optional<DateRange> presetRange(int entry, const QDate &today);

// "mm/dd/yyyy".
QString dateText(const QDate &day);

// What views build from a span. An open end sets no limit on its side.
// "All Dates", "08/01/2007 to 08/31/2007", "From 08/01/2007", "Through 08/31/2007".
QString dateRangeText(const DateRange &range);
// The condition on a date column for a statement (whole days, whatever the
// time of day stored): "" for all dates, else "(col >= ? AND col < ?)" with
// the values appended to params. The column comes from code, never from input.
QString dateRangeSql(const QString &column, const DateRange &range, QVariantList *params);
// The report's selection formula on {Table.FIELD}: "" for all dates, else
// "{T.F} in Date (2007, 08, 01) to Date (2007, 08, 31)", or a one-sided
// comparison with Date (y, m, d) when one end is open.
QString dateRangeFormula(const QString &field, const DateRange &range);

} // namespace dk::shop
