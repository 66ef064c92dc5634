/*
 * Parses and formats the clock times, elapsed times, dates and figures typed in labour entries.
 * clockTimeReason is the one check of an hh:mm text, and clockTime, clockTimesProblem and
 * elapsedOf all rest on it: a time it refuses gives no time, a problem sentence, or an empty
 * elapsed text.
 */
#include "LabourTimes.h"

#include <QRegularExpression>
#include <cmath>

namespace dk::labour {

QString clockTimeReason(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return QStringLiteral("type it as hh:mm");
    // The form takes any two digits each side, so 00:00 to 99:99 pass it; the hours and minutes
    // are bounded here.
    if (m.captured(1).toInt() > 23)
        return QStringLiteral("hours run 00 to 23");
    if (m.captured(2).toInt() > 59)
        return QStringLiteral("minutes run 00 to 59");
    return {};
}

std::optional<QTime> clockTime(const QString &text)
{
    if (!clockTimeReason(text).isEmpty())
        return std::nullopt;
    const QString t = text.trimmed();
    return QTime(t.left(2).toInt(), t.mid(3, 2).toInt());
}

QString clockTimesProblem(const QString &start, const QString &end)
{
    if (const QString why = clockTimeReason(start); !why.isEmpty())
        return QStringLiteral("The start time \"%1\" is not a time of day: %2.").arg(start, why);
    if (const QString why = clockTimeReason(end); !why.isEmpty())
        return QStringLiteral("The end time \"%1\" is not a time of day: %2.").arg(end, why);
    return {};
}

int minutesBetween(const QTime &start, const QTime &end)
{
    const int a = start.hour() * 60 + start.minute();
    const int b = end.hour() * 60 + end.minute();
    // An end before the start is taken as past midnight: 23:30 to 00:15 gives 15 + 1440 - 1410 =
    // 45 minutes.
    return b >= a ? b - a : b + 24 * 60 - a;
}

QString elapsedText(int minutes)
{
    // The result is zero-padded to two digits: 45 minutes gives 00:45 and 1439 gives 23:59.
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString elapsedOf(const QString &start, const QString &end)
{
    const auto a = clockTime(start);
    const auto b = clockTime(end);
    if (!a || !b)
        return {};
    return elapsedText(minutesBetween(*a, *b));
}

QDate entryDate(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    // Month first, then day; a day the calendar lacks, such as 2/30/2024, gives an invalid QDate.
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

QString figureText(float value)
{
    if (value == 0.0f)
        return QStringLiteral("0");
    return QString::number(double(value), 'g', 7);
}

float figureValue(const QString &text)
{
    // Only the leading number is read: "12.5kg" gives 12.5, and a text with none gives 0.
    static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][-+]?[0-9]+)?"));
    const auto m = lead.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toFloat() : 0.0f;
}

} // namespace dk::labour
