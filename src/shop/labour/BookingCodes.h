#pragma once

#include <QString>
#include <optional>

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

// The employee a booking is written for, in every store: the employee's
// key in its one form when the text typed is one ("5", " 5" and "05" are
// employee 05, as Employees stores it; RecordKeys.h); nothing for any other
// text, which is never read as the number it may stand for.
std::optional<QString> bookedEmployee(const QString &typed);
// The words refusing a typed employee that is no employee's key: "Empl ID
// takes digits only, up to 2 (5 is saved as 05)."
QString bookedEmployeeProblem();

} // namespace dk::labour
