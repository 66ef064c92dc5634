#pragma once

namespace dk::cost {

// Registers the report views of job cost and work in process with the
// shell's view registry: "WIPLIST" (Job Listings).
void registerCostReportViews();

} // namespace dk::cost
