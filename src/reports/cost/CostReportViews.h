#pragma once

namespace dk::cost {

// Registers the report views of job cost and work in process with the
// shell's view registry: "WIPLIST" (Job Listings), "WIPDUE" (WIP - Overdue),
// "WIPDRAVICK" (WIP - Job Cost) and "ACTSINGLE" (Activity - Single Job).
void registerCostReportViews();

} // namespace dk::cost
