#pragma once

namespace dk::cost {

// Registers the report views of job cost and work in process with the
// shell's view registry: "DRAVICKSINGLE" (Job Cost - Single Job), "INTINV"
// (Integrated Invoicing), "JOBSTATUS" (Job Status/Location) and "WIPLIST"
// (Job Listings).
void registerCostReportViews();

} // namespace dk::cost
