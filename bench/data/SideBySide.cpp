/*
 * Times a program's work against its floor in each benchmark iteration and reports medians as
 * counters. The order of the two alternates so that neither always runs second on warmer caches.
 * timed runs prepare outside the measurement, then reads monotonic wall time and process CPU time
 * around a single run. runSideBySide checks that both sides report the same figure, then reduces
 * the per-side samples with median.
 */
#include "SideBySide.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace dk::bench {

namespace {

// A clock's reading in seconds, as a double.
double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Times {
    double wall = 0, cpu = 0, check = 0;
};

Times timed(const SideBySide &pair, const std::function<double()> &run)
{
    // Preparation such as copying files runs before the clocks are read, so it is never counted.
    if (pair.prepare)
        pair.prepare();
    Times t;
    const double wall = seconds(CLOCK_MONOTONIC), cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
    t.check = run();
    t.wall = seconds(CLOCK_MONOTONIC) - wall;
    t.cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    return t;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    // With an even count, the two middle values are averaged: {1, 2, 3, 4} gives 2.5.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // Takes the first field of /proc/loadavg, the one-minute average. It gives 0 if the file
    // cannot be read.
    return f.readAll().split(' ').value(0).toDouble();
}

} // namespace

void runSideBySide(benchmark::State &state, const SideBySide &pair)
{
    std::vector<double> programWall, floorWall, programCpu, floorCpu;
    double check = 0;
    bool programFirst = true;
    for (auto _ : state) {
        Times p, f;
        if (programFirst) {
            p = timed(pair, pair.program);
            f = timed(pair, pair.floor);
        } else {
            f = timed(pair, pair.floor);
            p = timed(pair, pair.program);
        }
        programFirst = !programFirst;
        state.SetIterationTime(p.wall);
        // The checks may differ by one millionth of the floor's check, or of 1 if that is larger.
        // A floor of 1,000,000 allows a difference of 1, and a floor of 0 allows 1e-6.
        if (std::abs(p.check - f.check) > 1e-6 * std::max(1.0, std::abs(f.check))) {
            state.SkipWithError(QByteArray("the program and its floor disagree: " + QByteArray::number(p.check, 'f', 3) + " against " +
                                           QByteArray::number(f.check, 'f', 3))
                                    .constData());
            return;
        }
        check = p.check;
        programWall.push_back(p.wall);
        floorWall.push_back(f.wall);
        programCpu.push_back(p.cpu);
        floorCpu.push_back(f.cpu);
    }
    const double pw = median(programWall), fw = median(floorWall);
    const double pc = median(programCpu), fc = median(floorCpu);
    state.counters["program_ms"] = pw * 1000;
    state.counters["floor_ms"] = fw * 1000;
    // A ratio is 0 when the floor's median is 0, which avoids dividing by zero.
    state.counters["ratio"] = fw > 0 ? pw / fw : 0;
    state.counters["cpu_ratio"] = fc > 0 ? pc / fc : 0;
    state.counters["check"] = check;
    state.counters["load"] = loadAverage();
}

} // namespace dk::bench
