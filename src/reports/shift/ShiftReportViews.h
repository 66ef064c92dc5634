#pragma once

namespace dk::shift {

// Registers the shift, attendance and terminal views with the view registry.
void registerShiftReportViews();

} // namespace dk::shift
