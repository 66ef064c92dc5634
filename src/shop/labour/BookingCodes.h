#pragma once

#include <QString>

namespace dk::labour {

// The codes a time-card booking writes, each typed in its own box.
enum class BookingCode { Employee, Job, Operation, Material };

// The caption of the box the code is typed in ("Job No").
QString bookingCodeCaption(BookingCode code);

// The refusal of a typed code (trimmed) that is longer than the columns a
// booking writes it to can hold (an operation code: longer than the
// operations' codes), naming the box and the size: "Job No is too long: it
// can have at most 8 characters."; "" when it fits.
QString bookingCodeProblem(BookingCode code, const QString &text);

} // namespace dk::labour
