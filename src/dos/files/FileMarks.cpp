#include "FileMarks.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

namespace dk::dos {

namespace {
// The system's coarse clock, which stamps the files' times: nanoseconds.
qint64 coarseNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

qint64 timeGrain(const FileStamp &stamp)
{
    constexpr qint64 second = 1000000000;
    qint64 grain = 1000;
    while (grain < second && stamp.modified % (grain * 10) == 0 && stamp.changed % (grain * 10) == 0)
        grain *= 10;
    return grain == second ? 2 * second : grain;
}

void waitUntilAWriteShows(const FileStamp &stamp)
{
    const qint64 step = timeGrain(stamp);
    for (;;) {
        const qint64 t = coarseNow();
        // Before the time noted (the clock set back, or a file system that
        // stamps finer than the coarse clock): a write now stamps another.
        if (t < stamp.changed || t >= stamp.changed + step)
            return;
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(stamp.changed + step - t, 1000000)));
    }
}

qint64 markFor(const FileStamp &stamp)
{
    const qint64 grain = timeGrain(stamp);
    for (;;) {
        const qint64 t = coarseNow();
        const qint64 mark = (t / grain - 1) * grain;
        if (mark > stamp.modified || t < stamp.modified) // the clock set back: any time after the file's will do
            return std::max(mark, (stamp.modified / grain + 1) * grain);
        std::this_thread::sleep_for(std::chrono::nanoseconds(std::min<qint64>(stamp.modified + 2 * grain - t + 1, 100000000)));
    }
}

} // namespace dk::dos
