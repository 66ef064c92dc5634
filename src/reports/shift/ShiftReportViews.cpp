#include "ShiftReportViews.h"

#include "frmShift.h"
#include "frmSumShift.h"
#include "frmTermStatus.h"
#include "frmTimeClock.h"

#include "viewkit/ViewRegistry.h"

namespace dk::shift {

void registerShiftReportViews()
{
    auto &registry = viewkit::ViewRegistry::instance();
    registry.addView({QStringLiteral("SHIFT"), QStringLiteral("Shift Report"), 5, [] { return new frmShift(); }});
    registry.addView({QStringLiteral("TIMECLOCK"), QStringLiteral("Time Clock Report"), 7, [] { return new frmTimeClock(); }});
    registry.addView({QStringLiteral("TERMSTATUS"), QStringLiteral("Terminal Status"), -1, [] { return new frmTermStatus(); }});
    registry.addView({QStringLiteral("SUMSHIFT"), QStringLiteral("Summary Shift Report"), 6, [] { return new frmSumShift(); }});
}

} // namespace dk::shift
