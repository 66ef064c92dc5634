#pragma once

#include <chrono>
#include <functional>

namespace dk::test {

// How long a test waits for what it waits for (a dialog, its focus, a
// window made active, a refresh run) before it gives up: a deadline on the
// steady clock, which a slow or loaded machine meets and the wall clock
// cannot move. A wait ends the moment its condition holds, so the deadline
// costs a passing test nothing; it is never a count of ticks, which a busy
// machine stretches or cuts short at will.
inline constexpr std::chrono::milliseconds kPatience{60000};

// Lets the events run until the condition holds or patience has passed on
// the steady clock; whether it holds.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds patience = kPatience);

// The moment a wait that starts now gives up.
std::chrono::steady_clock::time_point deadlineFromNow(std::chrono::milliseconds patience = kPatience);

} // namespace dk::test
