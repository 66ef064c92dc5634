#pragma once

#include "dos/files/DosContext.h"
#include "platform/Outcome.h"

#include <functional>

namespace dk::dos {

// Runs a write-back and gives its outcome: done outside compatible mode
// (body not run) and on success; failed with the error's number and
// description; refused with the message for a value the DOS files cannot
// hold whole (or a condition the operation reports in its own words). Inside
// a save's journal (SaveJournal::run) the body's DOS writes are noted in it;
// with no journal being kept, the writes of saves cut short are taken back
// first.
dk::Outcome writeBack(const Context &context, const std::function<void()> &body);

} // namespace dk::dos
