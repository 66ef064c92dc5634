#pragma once

#include "platform/Outcome.h"

#include <QString>
#include <functional>

namespace dk::dos {

// True in compatible mode (gMode exactly 1): only then are DOS files written.
bool compatible();

// Runs a write-back and gives its outcome: done outside compatible mode
// (body not run) and on success; failed with the error's number and
// description; refused with the message for a value the DOS files cannot
// hold whole (or a condition the operation reports in its own words).
dk::Outcome writeBack(const std::function<void()> &body);

// writeBack as a result text: "" when done, otherwise the outcome's
// message ("Error " + number + ": " + description for a failure).
QString runWriteBack(const std::function<void()> &body);

} // namespace dk::dos
