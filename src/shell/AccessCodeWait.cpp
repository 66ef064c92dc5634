/*
 * Turns a count of wrong codes into a deadline on the steady clock.
 */
#include "AccessCodeWait.h"

namespace dk::shell {

int AccessCodeWait::secondsLeft(qint64 now) const
{
    if (!m_waiting)
        return 0;
    const qint64 ms = m_until - now;
    if (ms <= 0)
        return 0;
    return int(qMin<qint64>((ms + 999) / 1000, maxSeconds));
}

void AccessCodeWait::wrongCode(qint64 now)
{
    ++m_wrong;
    // Counts 1 to 5 give 1, 2, 4, 8 and 16 seconds; 6 gives 32, cut to 30; above 6 the shift is
    // not done.
    const int seconds = m_wrong > 6 ? maxSeconds : qMin(1 << (m_wrong - 1), maxSeconds);
    m_until = now + qint64(seconds) * 1000;
    m_waiting = true;
}

void AccessCodeWait::rightCode()
{
    m_wrong = 0;
    m_waiting = false;
}

} // namespace dk::shell
