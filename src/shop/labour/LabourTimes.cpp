/*
 * Reads and checks the typed "hh:mm" times and "mm/dd/yyyy" dates of a line entry, and writes
 * minutes and stock figures as text. Every time check goes through text::readTypedTime:
 * clockTimeReason keeps its problem, clockTime its time, and typedTimeProblem tells a blank box
 * apart before quoting that problem.
 */
#include "LabourTimes.h"

#include "platform/text/HoursMinutes.h"
#include "platform/text/Numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace dk::labour {

QString clockTimeReason(const QString &text)
{
    return dk::text::readTypedTime(text).problem;
}

std::optional<QTime> clockTime(const QString &text)
{
    const dk::text::TypedTime t = dk::text::readTypedTime(text);
    return t ? std::optional<QTime>(t.time()) : std::nullopt;
}

bool blankTime(const QString &text)
{
    // Any character besides the prompt underscore, colon or white space counts as typed, so
    // "__:5_" is not blank.
    for (const QChar c : text)
        if (c != QLatin1Char('_') && c != QLatin1Char(':') && !c.isSpace())
            return false;
    return true;
}

QString typedTimeProblem(const QString &name, const QString &text)
{
    // Blank comes first, so an empty box is told as empty rather than with readTypedTime's reason.
    if (blankTime(text))
        return QStringLiteral("The %1 is empty: type it as hh:mm.").arg(name);
    if (const QString why = clockTimeReason(text); !why.isEmpty())
        return QStringLiteral("The %1 \"%2\" is not a time of day: %3.").arg(name, text, why);
    return {};
}

QString clockTimesProblem(const QString &start, const QString &end)
{
    // Only the first problem is told: the end time is checked only when the start time is good.
    if (const QString why = typedTimeProblem(QStringLiteral("start time"), start); !why.isEmpty())
        return why;
    return typedTimeProblem(QStringLiteral("end time"), end);
}

int minutesBetween(const QTime &start, const QTime &end)
{
    const int a = start.hour() * 60 + start.minute();
    // Traced: 22:00 to 02:00 gives a = 1320 and end 120, which moves to 1560 the next day, so 1560
    // - 1320 = 240.
    return dk::text::stopAfterStart(a, end.hour() * 60 + end.minute()) - a;
}

QString elapsedText(int minutes)
{
    return dk::text::hoursText(minutes, 2);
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
    // The captures are month, day and year, and QDate takes year, month and day; 02/30/2024 gives
    // an invalid date.
    return QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
}

QString figureText(float value)
{
    // -0.0f compares equal to 0, so it is also written as "0".
    if (value == 0.0f)
        return QStringLiteral("0");
    return QString::number(double(value), 'g', 7);
}

float figureValue(const QString &text)
{
    return float(dk::text::leadingNumber(text));
}

} // namespace dk::labour
