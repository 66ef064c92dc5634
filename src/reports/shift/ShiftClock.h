#pragma once

#include <QByteArrayView>
#include <QString>

// Clock texts of the terminal transactions ("hh:mm") and the rule that a
// stop before its start runs into the next day.
namespace dk::shift {

// Minutes after midnight of a clock text "hh:mm" (the leading digits of its
// first two and last two characters); -1 for an empty text.
int clockMinutes(const QString &text);
int clockMinutes(QByteArrayView text);

// The stop of an entry in minutes after the midnight that began its day: a
// stop before the start, or "00:00", lies on the next day (22:00 to 02:00
// ends at 26:00), so no duration is ever negative.
int stopMinutes(int start, int stop);

// A clock text of minutes after midnight, taken within one day ("hh:mm").
QString clockText(int minutes);

// An hours text of whole minutes: hours zero-padded to width, ":" and
// two-digit minutes (465 minutes at width 3: "007:45").
QString hoursText(qint64 minutes, int width);

} // namespace dk::shift
