/*
 * Polls a condition while events run, until it holds or a deadline on the steady clock passes.
 */
#include "Waits.h"

#include <QCoreApplication>
#include <QThread>

namespace dk::test {

std::chrono::steady_clock::time_point deadlineFromNow(std::chrono::milliseconds patience)
{
    return std::chrono::steady_clock::now() + patience;
}

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds patience)
{
    const auto deadline = deadlineFromNow(patience);
    while (!condition()) {
        // The condition is checked once more at the deadline, so one met during the last pass
        // still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        // Events run for up to 20 ms, then a 2 ms sleep, so the wait does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

} // namespace dk::test
