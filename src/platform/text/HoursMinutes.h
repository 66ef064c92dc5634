#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// Texts of hours and minutes, "hh:mm": one writer and two readers, a strict
// one for times a user types and a lenient one for texts already stored.
namespace dk::text {

// Whole minutes as hours and minutes: the hours zero-padded to at least
// `width` digits (more when they need them), ":", two-digit minutes. 465 at
// width 3 is "007:45", 600000 at width 2 is "10000:00"; a negative count
// is written with its sign ("-01:15").
QString hoursText(qint64 minutes, int width);
// What a duration is counted in.
enum class DurationUnit { Hours, Minutes, Days };
// A duration as hoursText writes it, the total minutes rounded first
// (roundedMinutes), so 59.5 minutes or more carry into the hour; a negative
// duration keeps its sign ("-01:15").
QString durationText(double value, int width, DurationUnit unit = DurationUnit::Hours);
// A duration in minutes taken to whole minutes, halves away from zero, so
// that 59.5 minutes carry into the hour (a value that multiplies out a hair
// below its half, as 59.5 / 60 hours does, counts as the half). A value that
// is no number, or beyond any duration, gives 0. Round first, then write:
// hoursText(roundedMinutes(hours * 60), width).
qint64 roundedMinutes(double minutes);
// A time of day given as minutes after a midnight: "hh:mm", taken within one
// day, so a stop at 26:00 (past the next midnight) shows as "02:00".
QString clockText(qint64 minutes);
// A time of day as "hh:mm"; "" for no time.
QString clockText(const QTime &time);
// The stop of a span of clock times, in minutes after the midnight that
// began its start's day: a stop before its start lies on the next day
// (22:00 to 02:00 stops at 26:00), so no span is negative. A stop equal to
// its start is the same minute.
int stopAfterStart(int startMinutes, int stopMinutes);

// A time of day as a user types it: the minutes after midnight, or why the
// text is no time of day.
struct TypedTime {
    std::optional<int> minutes; // 0 to 1439 when the text is a time
    // What is wrong when it is not, to follow the text in a message ("\"25:99\"
    // is not a time of day: hours run 00 to 23"); "" when it is a time.
    QString problem;
    explicit operator bool() const { return minutes.has_value(); }
    // The time of day; an invalid QTime when the text is no time.
    QTime time() const;
};
// Strict: the hour (one or two digits), a colon and two digits of minutes
// ("07:30", "7:30"), blanks around them set aside, from 00:00 to 23:59.
// "25:99", "12:60", "7:30 PM", an empty box and one still showing its
// prompt characters are refused with a reason. Times in the DOS files are
// read so too, so that a damaged field is found.
TypedTime readTypedTime(const QString &text);

// Lenient, as stored times and elapsed times are read: the leading number
// (text::leadingNumber, taken to its whole part) of the text's first two
// characters is the hours and that of its last two the minutes. "07:45" is
// 465 and so are "7:45" and " 7:45"; "1:" is 61; "12:75" is 795. Nothing
// when neither part begins with a number (an empty or blank text, "ab:cd").
std::optional<int> storedMinutes(QStringView text);
// The same of Latin-1 bytes, as the engine holds them.
std::optional<int> storedMinutes(QByteArrayView text);
// The SQL expression of the same reading of a text column, for queries that
// sum hours in the database (0 where storedMinutes gives nothing).
QString storedMinutesSql(const QString &column);

} // namespace dk::text
