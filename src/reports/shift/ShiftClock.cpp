#include "ShiftClock.h"

#include "database/CostRule.h"
#include "database/Utils4.h"

namespace dk::shift {

int clockMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return -1;
    return cost::elapsedMinutes(text);
}

int clockMinutes(QByteArrayView text)
{
    if (text.trimmed().isEmpty())
        return -1;
    return cost::elapsedMinutes(text);
}

int stopMinutes(int start, int stop)
{
    if (start < 0)
        start = 0;
    if (stop < 0)
        return start;
    return stop < start ? stop + 24 * 60 : stop;
}

QString clockText(int minutes)
{
    const int m = ((minutes % (24 * 60)) + 24 * 60) % (24 * 60);
    return QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
}

QString hoursText(qint64 minutes, int width)
{
    return FormatHours(double(minutes), width, 1);
}

} // namespace dk::shift
