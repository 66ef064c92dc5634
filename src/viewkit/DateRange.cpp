/*
 * Works out date spans for the views and turns them into box values, text, SQL and report
 * formulas. A null DateRange end is open. presetRange turns an entry of the ten-name preset list
 * into a span counted from the given today. The box helpers map null ends to and from the box's
 * minimum date, which shows as "<All>". dateRangeSql writes a span as a WHERE fragment with bound
 * parameters, and dateRangeFormula writes it as a formula over a braced field.
 */
#include "DateRange.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>

namespace dk::viewkit {

namespace {

// The value of a date box that stands for an open end.
const QDate kOpen(1752, 9, 14);

const QColor kCustomBack(255, 255, 255);
const QColor kPresetBack(192, 192, 192);

// Weekday counted from Sunday = 1 to Saturday = 7.
int weekdayFromSunday(const QDate &d)
{
    // Qt counts Monday 1 to Sunday 7. The % 7 turns Sunday into 0, so +1 gives Sunday 1, Monday 2
    // and Saturday 7.
    return d.dayOfWeek() % 7 + 1;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString formulaDate(const QDate &d)
{
    return QStringLiteral("Date (%1, %2, %3)").arg(d.year(), 4, 10, QLatin1Char('0')).arg(twoDigits(d.month()), twoDigits(d.day()));
}

// A calendar dropped down from a box that holds an open end opens on today's
// month rather than on the open value.
class OpenBoxCalendar : public QObject {
public:
    OpenBoxCalendar(QDateEdit *box) : QObject(box), m_box(box) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && m_box->date() == kOpen) {
            const QDate today = clock().today();
            static_cast<QCalendarWidget *>(o)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateEdit *m_box;
};

void setBoxBack(QDateEdit *box, const QColor &colour)
{
    QPalette pal = box->palette();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, colour);
    box->setPalette(pal);
}

QDate boxDate(const QDateEdit *box)
{
    if (!box || box->date() == kOpen || !box->date().isValid())
        return {};
    return box->date();
}

} // namespace

bool DateRange::contains(const QDate &day) const
{
    if (!day.isValid())
        return false;
    // A null end leaves that side open. An invalid day is never contained, not even in the
    // all-open range.
    return (first.isNull() || day >= first) && (last.isNull() || day <= last);
}

QStringList datePresetNames()
{
    // Entries are read back by index as DatePreset values, and setDateRange takes the last entry
    // as Custom.
    return {QStringLiteral("<All>"),      QStringLiteral("Today"),     QStringLiteral("Yesterday"),
            QStringLiteral("This Week"),  QStringLiteral("Last Week"), QStringLiteral("This Month"),
            QStringLiteral("Last Month"), QStringLiteral("This Year"), QStringLiteral("Last Year"),
            QStringLiteral("Custom")};
}

std::optional<DateRange> presetRange(int entry, const QDate &today)
{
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
        // ThisWeek starts on Sunday: on a Wednesday (wd 4) it starts three days back.
        return DateRange{today.addDays(-wd + 1), today};
    case DatePreset::LastWeek:
        // LastWeek is the whole Sunday-to-Saturday week before this one: on a Wednesday (wd 4) it
        // runs from 10 days back to 4 days back.
        return DateRange{today.addDays(-wd - 6), today.addDays(-wd)};
    case DatePreset::ThisMonth:
        return DateRange{monthStart, today};
    case DatePreset::LastMonth:
        return DateRange{monthStart.addMonths(-1), monthStart.addDays(-1)};
    case DatePreset::ThisYear:
        return DateRange{QDate(today.year(), 1, 1), today};
    case DatePreset::LastYear:
        return DateRange{QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)};
    case DatePreset::Custom:
        break;
    }
    // Custom, and any value that matches no case, gives no range, so setDateRange leaves the boxes
    // as they are.
    return std::nullopt;
}

QString dateText(const QDate &day)
{
    if (!day.isValid())
        return {};
    // The result is always MM/dd/yyyy with leading zeros, the same form as the boxes' display
    // format; an invalid date gives empty text.
    return twoDigits(day.month()) + QLatin1Char('/') + twoDigits(day.day()) + QLatin1Char('/')
         + QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
}

void setupDateBox(QDateEdit *box)
{
    box->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    box->setCalendarPopup(true);
    // The minimum is the open value, and Qt shows specialValueText while a box holds its minimum,
    // so an open end reads "<All>".
    box->setMinimumDate(kOpen);
    box->setSpecialValueText(QStringLiteral("<All>"));
    if (QCalendarWidget *cal = box->calendarWidget())
        cal->installEventFilter(new OpenBoxCalendar(box));
}

void fillDatePresets(QComboBox *presets)
{
    const QSignalBlocker block(presets);
    presets->clear();
    presets->addItems(datePresetNames());
    presets->setCurrentIndex(-1);
}

void setDateRange(const DateRangeControls &c)
{
    if (!c.presets || !c.first || !c.last)
        return;
    const int entry = c.presets->currentIndex();
    if (const auto range = presetRange(entry, clock().today()))
        showDateRange(c.first, c.last, *range);

    const bool custom = entry >= 0 && c.presets->count() == entry + 1;
    if (c.mode == DateBoxMode::Disable) {
        for (QDateEdit *box : {c.first, c.last}) {
            box->setEnabled(custom);
            setBoxBack(box, custom ? kCustomBack : kPresetBack);
        }
        return;
    }
    // Hide mode: the boxes for "Custom", a label stating the range otherwise.
    for (QWidget *w : QList<QWidget *>{c.first, c.last} + c.companions)
        if (w)
            w->setVisible(custom);
    if (c.label) {
        const DateRange r = dateRangeOf(c.first, c.last);
        const DatePreset p = DatePreset(entry);
        QString text;
        if (p == DatePreset::All)
            text.clear();
        else if (p == DatePreset::Today || p == DatePreset::Yesterday)
            text = dateText(r.first);
        else
            text = dateText(r.first) + QStringLiteral(" - ") + dateText(r.last);
        c.label->setText(text);
        c.label->setVisible(!custom);
    }
}

DateRange dateRangeOf(const QDateEdit *first, const QDateEdit *last)
{
    return DateRange{boxDate(first), boxDate(last)};
}

void showDateRange(QDateEdit *first, QDateEdit *last, const DateRange &range)
{
    // A null end goes into the box as the open value, which boxDate reads back as null, so open
    // ends survive the round trip.
    first->setDate(range.first.isNull() ? kOpen : range.first);
    last->setDate(range.last.isNull() ? kOpen : range.last);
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
        // The last day becomes an exclusive bound on the next day, so a timestamp column still
        // matches entries made at any time on the last day.
        parts << column + QStringLiteral(" < ?");
        *params << range.last.addDays(1);
    }
    // With both ends open the result is an empty string and no parameter is added; otherwise
    // params gains one value for each condition, in the order written.
    return parts.isEmpty() ? QString() : QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString dateRangeFormula(const QString &field, const DateRange &range)
{
    QString f = field.trimmed();
    // A field that already starts with its opening brace is used as given; any other field is
    // wrapped in braces.
    if (!f.startsWith(QLatin1Char('{')))
        f = QLatin1Char('{') + f + QLatin1Char('}');
    // An all-open range gives no formula. A range with one open end gives a one-sided comparison,
    // and the last day is inclusive here, unlike in the SQL.
    if (range.isAll())
        return {};
    if (!range.first.isNull() && !range.last.isNull())
        return f + QStringLiteral(" in ") + formulaDate(range.first) + QStringLiteral(" to ") + formulaDate(range.last);
    if (!range.first.isNull())
        return f + QStringLiteral(" >= ") + formulaDate(range.first);
    return f + QStringLiteral(" <= ") + formulaDate(range.last);
}

} // namespace dk::viewkit
