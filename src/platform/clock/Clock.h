#pragma once

#include <QDateTime>

namespace dk {

// "Now" and "today" for the whole program; tests set their own. Beside the
// wall clock, a steady one: what the program measures (a pause, a deadline,
// how long something took) runs on the steady clock, which setting the wall
// clock (by hand, or daylight saving's change) never moves.
class Clock {
public:
    virtual ~Clock() = default;
    // The local date and time, whole seconds: the very instant, so that in
    // the hour that daylight saving's end repeats it keeps its offset.
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // Milliseconds on the steady clock; only differences mean anything.
    // The system's, unless a clock of its own is given.
    virtual qint64 steadyMilliseconds() const;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
};

// The time without its milliseconds, at the same instant (and offset).
QDateTime wholeSeconds(const QDateTime &t);

class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime &t = QDateTime(QDate(2007, 8, 27), QTime(14, 5, 9))) : m_now(t) {}
    QDateTime now() const override { return m_now; }
    qint64 steadyMilliseconds() const override { return m_steady; }
    // The wall clock set, as by hand: the steady clock does not move.
    void set(const QDateTime &t) { m_now = t; }
    // Time passing: both clocks move on.
    void advanceSeconds(qint64 s)
    {
        m_now = m_now.addSecs(s);
        m_steady += s * 1000;
    }

private:
    QDateTime m_now;
    qint64 m_steady = 0;
};

} // namespace dk
