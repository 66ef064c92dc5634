#pragma once

namespace dk::cost {

// Registers the report views of job cost and work in process with the
// shell's view registry: "DRAVICKSINGLE" (Job Cost - Single Job), "INTINV"
// (Integrated Invoicing), "JOBSTATUS" (Job Status/Location), "WIPLIST" (Job
// Listings), "WIPDUE" (WIP - Overdue), "WIPDRAVICK" (WIP - Job Cost) and
// "ACTSINGLE" (Activity - Single Job).
void registerCostReportViews();

} // namespace dk::cost
