#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace dk::bench {

// A program's figure and its floor (the same work done the cheapest sound
// way), each giving a check of what it did: a count or a sum of the rows in
// and out, which must agree.
struct SideBySide {
    std::function<double()> program;
    std::function<double()> floor;
    // Run untimed before each of the two (a fresh copy of a file both change).
    std::function<void()> prepare;
};

// Runs the figure and its floor in turn in every iteration, the order
// alternating, and reports the program's wall time as the iteration's time
// (the benchmark must use UseManualTime) with the counters program_ms,
// floor_ms (medians of the wall times), ratio (of those medians), cpu_ratio
// (of the medians of the process's CPU times), check (the program's) and
// load (the one-minute load average at the end). A check that differs from
// the floor's stops the benchmark with an error.
void runSideBySide(benchmark::State &state, const SideBySide &pair);

} // namespace dk::bench
