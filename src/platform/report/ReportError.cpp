/*
 * Builds a report error by passing its number and description to Error.
 */
#include "ReportError.h"

namespace dk::report {

ReportError::ReportError(int number, const QString &description) : Error(number, description) {}

} // namespace dk::report
