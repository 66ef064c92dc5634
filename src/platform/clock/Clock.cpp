#include "Clock.h"

#include <chrono>

namespace dk {

QDateTime wholeSeconds(const QDateTime &t)
{
    // Rebuilt from its date and time, a time in the hour that daylight
    // saving's end repeats could take the other offset: an hour off.
    return t.addMSecs(-t.time().msec());
}

QDateTime SystemClock::now() const
{
    // The database keeps whole seconds.
    return wholeSeconds(QDateTime::currentDateTime());
}

qint64 Clock::steadyMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace dk
