#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

namespace dk::labour {

// A time of day typed as "hh:mm" (text::readTypedTime: two digits, a colon,
// two digits; 00:00 to 23:59). A box that still shows its prompt
// characters, 24:00 or 99:99 is no time.
std::optional<QTime> clockTime(const QString &text);
// Why a typed "hh:mm" is no time of day: "" when it is one, else what is
// wrong with it ("hours run 00 to 23", ...).
QString clockTimeReason(const QString &text);
// A time box with nothing typed in it: empty, or showing only its input
// mask's prompt characters and colon ("__:__").
bool blankTime(const QString &text);
// The message for a typed time named name ("end time") that is no time of
// day, or "": an empty box is told as empty ("The end time is empty: type it
// as hh:mm."), a text typed is quoted with what is wrong with it.
QString typedTimeProblem(const QString &name, const QString &text);
// The message for a typed start or end time that is no time of day, or "".
QString clockTimesProblem(const QString &start, const QString &end);

// Minutes from start to end. An end before the start is the next day
// (text::stopAfterStart): a shift across midnight (22:00 to 02:00 is 240
// minutes).
int minutesBetween(const QTime &start, const QTime &end);

// Minutes as "hh:mm" with at least two-digit hours (text::hoursText).
QString elapsedText(int minutes);
// The elapsed time of two typed times, or "" when either is no time.
QString elapsedOf(const QString &start, const QString &end);

// A date typed as "mm/dd/yyyy" (also "m/d/yyyy"); invalid when there is no
// such day (02/30/2024).
QDate entryDate(const QString &text);

// Decimal text of a stock figure: "." as the point, at most seven
// significant digits, no blanks.
QString figureText(float value);
// The number a figure text begins with (text::leadingNumber); an empty or
// non-numeric text is 0.
float figureValue(const QString &text);

} // namespace dk::labour
