#pragma once

namespace dk::productivity {

// Registers the productivity views with the shell's view registry:
// "EMPLPROD" (Employee Production Hours), "DEPTPRODUCTION" (Departmental
// Production), "PRODANALYSIS" (Production Analysis) and "PIVOT" (Dravick
// Pivot Screen).
void registerProductivityViews();

} // namespace dk::productivity
