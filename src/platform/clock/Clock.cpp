#include "Clock.h"

namespace dk {

QDateTime SystemClock::now() const
{
    const QDateTime t = QDateTime::currentDateTime();
    // The database keeps whole seconds.
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), t.time().second()));
}

} // namespace dk
