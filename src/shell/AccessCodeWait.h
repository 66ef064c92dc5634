#pragma once

#include <QtGlobal>

namespace dk::shell {

// The pause that wrong access codes cost: after the first wrong code the
// next one is checked only a second later, and each further wrong code
// doubles the pause, up to half a minute. A right code clears it. Time is
// the program clock's steady reading (Clock::steadyMilliseconds), so a wall
// clock set back, by hand or by daylight saving, never makes the pause
// longer.
class AccessCodeWait {
public:
    static constexpr int maxSeconds = 30;

    // Whole seconds still to wait at the steady reading `now`; 0 when a
    // code may be checked.
    int secondsLeft(qint64 now) const;
    void wrongCode(qint64 now);
    void rightCode();
    int wrongCodes() const { return m_wrong; }

private:
    int m_wrong = 0;
    qint64 m_until = 0;
    bool m_waiting = false;
};

} // namespace dk::shell
