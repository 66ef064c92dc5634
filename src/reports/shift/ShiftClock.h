#pragma once

#include "platform/text/HoursMinutes.h"

#include <QByteArrayView>
#include <QString>

// Clock texts of the terminal transactions ("hh:mm") and the rule that a
// stop before its start runs into the next day.
namespace dk::shift {

// Minutes after midnight of a stored clock text "hh:mm" (text::storedMinutes);
// -1 for an empty text or one without a number.
int clockMinutes(const QString &text);
int clockMinutes(QByteArrayView text);

// The stop of an entry in minutes after the midnight that began its day: a
// stop before the start, or "00:00", lies on the next day (22:00 to 02:00
// ends at 26:00, text::stopAfterStart), so no duration is ever negative. A
// start of no time counts from midnight; a stop of no time is the start.
int stopMinutes(int start, int stop);

// Clock texts are times of day: a stop past midnight shows its time on the
// next day (text::clockText, 26:00 shows "02:00"). Hours figures are
// durations and never wrap (text::hoursText).
using text::clockText;
using text::hoursText;

} // namespace dk::shift
