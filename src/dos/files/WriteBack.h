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
//
// In compatible mode with no DOS folder known (the mode turned on while the
// program ran stand-alone: the folder is only asked for as the program
// starts), the write is refused in words that say what to do, and the body
// is not run.
dk::Outcome writeBack(const Context &context, const std::function<void()> &body);

// Refused in compatible mode while this run knows no DOS folder; done
// otherwise.
dk::Outcome dosFolderKnown(const Context &context);

// Why the DOS files cannot be reached in this run, and what to do: compatible
// mode was turned on while the program ran stand-alone.
QString dosFolderUnknownText();

} // namespace dk::dos
