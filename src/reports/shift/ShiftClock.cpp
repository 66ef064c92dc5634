/*
 * These are thin wrappers over the text helpers: -1 marks a missing time, and stopMinutes settles
 * that before it applies the next-day rule.
 */
#include "ShiftClock.h"

namespace dk::shift {

int clockMinutes(const QString &text)
{
    return dk::text::storedMinutes(text).value_or(-1);
}

int clockMinutes(QByteArrayView text)
{
    return dk::text::storedMinutes(text).value_or(-1);
}

int stopMinutes(int start, int stop)
{
    if (start < 0)
        start = 0;
    if (stop < 0)
        return start;
    return text::stopAfterStart(start, stop);
}

} // namespace dk::shift
