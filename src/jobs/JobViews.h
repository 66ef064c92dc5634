#pragma once

namespace dk::jobs {

// Registers the job-entry view ("ORDERS", "Order Entry") and the archive
// dialog ("ARCHIVEJOBS") with the shell's view registry.
void registerJobViews();

} // namespace dk::jobs
