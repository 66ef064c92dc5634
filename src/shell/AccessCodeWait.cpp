#include "AccessCodeWait.h"

#include <QtGlobal>

namespace dk::shell {

int AccessCodeWait::secondsLeft(const QDateTime &now) const
{
    if (!m_until.isValid())
        return 0;
    const qint64 ms = now.msecsTo(m_until);
    if (ms <= 0)
        return 0;
    return int(qMin<qint64>((ms + 999) / 1000, maxSeconds));
}

void AccessCodeWait::wrongCode(const QDateTime &now)
{
    ++m_wrong;
    const int seconds = m_wrong > 6 ? maxSeconds : qMin(1 << (m_wrong - 1), maxSeconds);
    m_until = now.addSecs(seconds);
}

void AccessCodeWait::rightCode()
{
    m_wrong = 0;
    m_until = QDateTime();
}

} // namespace dk::shell
