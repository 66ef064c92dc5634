/*
 * Writes and reads hh:mm texts. hoursText is the one writer, used by durationText after
 * roundedMinutes and by clockText after folding into a day. readTypedTime checks a typed time
 * character by character, while storedMinutes reads the hours and minutes as leading numbers of
 * the first and last two characters through the shared template minutesOf, which storedMinutesSql
 * mirrors in SQL.
 */
#include "HoursMinutes.h"
#include "Numbers.h"

#include <cmath>

namespace dk::text {

namespace {

void putTwo(QChar *at, qint64 value)
{
    // Only the last two decimal digits of value are written; callers pass minutes below 60.
    at[0] = QChar(char16_t(u'0' + (value / 10) % 10));
    at[1] = QChar(char16_t(u'0' + value % 10));
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
char16_t unit(QChar c) { return c.unicode(); }
// The uchar cast keeps a byte of 0x80 or more from turning into a negative value.
char16_t unit(char c) { return uchar(c); }

// The text without blanks at either end, for both kinds of text.
template <typename View>
View trimmedBlanks(View t)
{
    qsizetype b = 0, e = t.size();
    while (b < e && isBlank(unit(t[b])))
        ++b;
    while (e > b && isBlank(unit(t[e - 1])))
        --e;
    return t.sliced(b, e - b);
}

template <typename View>
std::optional<int> minutesOf(View text)
{
    const View t = trimmedBlanks(text);
    const qsizetype two = qMin<qsizetype>(2, t.size());
    const auto hours = leadingNumberOf(t.first(two));
    // With fewer than three characters both slices overlap: "7" is read as 7 hours and 7 minutes,
    // 427.
    const auto minutes = leadingNumberOf(t.last(two));
    if (!hours && !minutes)
        return std::nullopt;
    const double total = std::trunc(hours.value_or(0)) * 60 + std::trunc(minutes.value_or(0));
    return int(total);
}

} // namespace

QString hoursText(qint64 minutes, int width)
{
    const bool negative = minutes < 0;
    const qint64 m = negative ? -minutes : minutes;
    // The minutes are written over the placeholder ":00": 465 at width 3 gives "007:00", then 45
    // replaces the last two digits, making "007:45".
    QString s = QString::number(m / 60).rightJustified(qMax(width, 1), QLatin1Char('0')) + QStringLiteral(":00");
    putTwo(s.data() + s.size() - 2, m % 60);
    return negative ? QLatin1Char('-') + s : s;
}

qint64 roundedMinutes(double minutes)
{
    if (!std::isfinite(minutes) || std::fabs(minutes) > 1e15)
        return 0;
    // The nudge of a billionth toward the sign makes the 59.4999999… that 59.5 / 60 hours
    // multiplies out to round as the half, to 60.
    return std::llround(minutes + (minutes >= 0 ? 1e-9 : -1e-9));
}

QString clockText(qint64 minutes)
{
    constexpr qint64 day = 24 * 60;
    // Adding a day after the remainder folds negatives too: -60 gives 1380, "23:00"; 1560 gives
    // 120, "02:00".
    return hoursText(((minutes % day) + day) % day, 2);
}

QString clockText(const QTime &time)
{
    // Seconds of the time are dropped, not rounded.
    return time.isValid() ? clockText(time.hour() * 60 + time.minute()) : QString();
}

int stopAfterStart(int startMinutes, int stopMinutes)
{
    return stopMinutes < startMinutes ? stopMinutes + 24 * 60 : stopMinutes;
}

QTime TypedTime::time() const
{
    return minutes ? QTime(*minutes / 60, *minutes % 60) : QTime();
}

TypedTime readTypedTime(const QString &text)
{
    const QString t = text.trimmed();
    TypedTime r;
    if (t.isEmpty()) {
        r.problem = QStringLiteral("type it as hh:mm");
        return r;
    }
    const auto digit = [&](qsizetype i) { return t.at(i) >= QLatin1Char('0') && t.at(i) <= QLatin1Char('9'); };
    const qsizetype colon = t.size() - 3; // one or two hour digits
    // The size test comes first so that at() is never reached with a negative or out-of-range
    // index; for "7:30" the colon is at 1, and digit(0) and digit(colon - 1) check the same digit.
    if ((t.size() != 4 && t.size() != 5) || t.at(colon) != QLatin1Char(':') || !digit(0) || !digit(colon - 1) || !digit(colon + 1)
        || !digit(colon + 2)) {
        r.problem = QStringLiteral("type it as hh:mm");
        return r;
    }
    const int h = t.left(colon).toInt();
    const int m = t.at(colon + 1).digitValue() * 10 + t.at(colon + 2).digitValue();
    if (h > 23) {
        r.problem = QStringLiteral("hours run 00 to 23");
        return r;
    }
    if (m > 59) {
        r.problem = QStringLiteral("minutes run 00 to 59");
        return r;
    }
    r.minutes = h * 60 + m;
    return r;
}

std::optional<int> storedMinutes(QStringView text)
{
    return minutesOf(text);
}

std::optional<int> storedMinutes(QByteArrayView text)
{
    return minutesOf(text);
}

QString storedMinutesSql(const QString &column)
{
    // CAST takes a text's leading integer as the reading above takes the
    // whole part of its leading number.
    return QStringLiteral("COALESCE(CAST(SUBSTR(TRIM(%1), 1, 2) AS INTEGER) * 60 + CAST(SUBSTR(TRIM(%1), LENGTH(TRIM(%1)) - 1, 2) AS INTEGER), 0)")
        .arg(column);
}

QString durationText(double value, int width, DurationUnit unit)
{
    double factor = 0.0;
    switch (unit) {
    case DurationUnit::Hours: factor = 60.0; break;
    case DurationUnit::Minutes: factor = 1.0; break;
    case DurationUnit::Days: factor = 24.0 * 60.0; break;
    }
    // For example, 1.5 hours gives 90 minutes, "01:30" at width 2.
    return hoursText(roundedMinutes(value * factor), width);
}

} // namespace dk::text
