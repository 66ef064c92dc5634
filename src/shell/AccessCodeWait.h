#pragma once

#include <QDateTime>

namespace dk::shell {

// The pause that wrong access codes cost: after the first wrong code the
// next one is checked only a second later, and each further wrong code
// doubles the pause, up to half a minute. A right code clears it. Time is
// the program clock's, so a clock set back never makes the pause longer.
class AccessCodeWait {
public:
    static constexpr int maxSeconds = 30;

    // Whole seconds still to wait at `now`; 0 when a code may be checked.
    int secondsLeft(const QDateTime &now) const;
    void wrongCode(const QDateTime &now);
    void rightCode();
    int wrongCodes() const { return m_wrong; }

private:
    int m_wrong = 0;
    QDateTime m_until;
};

} // namespace dk::shell
