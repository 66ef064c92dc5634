/*
 * Registers four report views with the shell's single view registry. Each entry gives a key, a
 * title, a number (10 for the employee view, -1 for the others), a lambda that builds a new view
 * each time the registry calls it, and a list-bar entry.
 */
#include "ProductivityViews.h"
#include "EmployeeProductionView.h"
#include "PivotView.h"
#include "ProductionAnalysisView.h"
#include "DepartmentProductionView.h"

#include "viewkit/ViewRegistry.h"

namespace dk::productivity {

void registerProductivityViews()
{
    namespace lb = viewkit::listbar;
    // No view is built here; only the factories are stored, so registering costs nothing until a
    // view is opened.
    auto &registry = viewkit::ViewRegistry::instance();
    // Of the four, only the employee production hours follows the refresh
    // of open views; the others re-read on Apply (and the pivot on F5).
    registry.addView({QStringLiteral("EMPLPROD"), QStringLiteral("Employee Production Hours"), 10, [] { return new EmployeeProductionView(); },
                      {lb::Production, 0, QStringLiteral("Employee Production Hours"), QStringLiteral("PRODHOURS")}});
    // The list-bar entry holds the group, a position within it (5 here, 4 for the analysis, 0 for
    // employee hours), the caption and a second key.
    registry.addView({QStringLiteral("DEPTPRODUCTION"), QStringLiteral("Departmental Production"), -1,
                      [] { return new DepartmentProductionView(); }, {lb::Production, 5, QStringLiteral("Departmental Production"), QStringLiteral("DEPTPROD")}});
    registry.addView({QStringLiteral("PRODANALYSIS"), QStringLiteral("Production Analysis"), -1, [] { return new ProductionAnalysisView(); },
                      {lb::Production, 4, QStringLiteral("Production Analysis"), QStringLiteral("PRODANALYSIS")}});
    // This is the one view placed in the Reports group rather than Production.
    registry.addView({QStringLiteral("PIVOT"), QStringLiteral("Dravick Pivot Screen"), -1, [] { return new PivotView(); },
                      {lb::Reports, 3, QStringLiteral("Pivot Report"), QStringLiteral("PIVOT")}});
}

} // namespace dk::productivity
