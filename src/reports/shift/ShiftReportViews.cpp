#include "ShiftReportViews.h"

#include "frmShift.h"
#include "frmSumShift.h"
#include "frmTermStatus.h"
#include "frmTimeClock.h"

#include "viewkit/ViewRegistry.h"

namespace dk::shift {

void registerShiftReportViews()
{
    namespace lb = viewkit::listbar;
    auto &registry = viewkit::ViewRegistry::instance();
    registry.addView({QStringLiteral("SHIFT"), QStringLiteral("Shift Report"), 5, [] { return new frmShift(); },
                      {lb::Production, 1, QStringLiteral("Shift Reports"), QStringLiteral("SHIFTREPORT")}});
    registry.addView({QStringLiteral("TIMECLOCK"), QStringLiteral("Time Clock Report"), 7, [] { return new frmTimeClock(); },
                      {lb::Production, 3, QStringLiteral("Time Clock Report"), QStringLiteral("TIMECLOCK")}});
    registry.addView({QStringLiteral("TERMSTATUS"), QStringLiteral("Terminal Status"), -1, [] { return new frmTermStatus(); },
                      {lb::Main, 4, QStringLiteral("Terminal Status"), QStringLiteral("TERMSTATUS")}});
    registry.addView({QStringLiteral("SUMSHIFT"), QStringLiteral("Summary Shift Report"), 6, [] { return new frmSumShift(); },
                      {lb::Production, 2, QStringLiteral("Summary Shift Report"), QStringLiteral("SUMMARYSHIFT")}});
}

} // namespace dk::shift
