/*
 * Registers the four shift views with the shared registry. Each entry has a key, a title, a
 * number, a factory that creates a fresh parentless view, and a listbar entry giving group,
 * position, caption and key.
 */
#include "ShiftReportViews.h"

#include "ShiftDayView.h"
#include "SummaryShiftView.h"
#include "TerminalStatusView.h"
#include "TimeClockView.h"

#include "viewkit/ViewRegistry.h"

namespace dk::shift {

void registerShiftReportViews()
{
    namespace lb = viewkit::listbar;
    auto &registry = viewkit::ViewRegistry::instance();
    registry.addView({QStringLiteral("SHIFT"), QStringLiteral("Shift Report"), 5, [] { return new ShiftDayView(); },
                      {lb::Production, 1, QStringLiteral("Shift Reports"), QStringLiteral("SHIFTREPORT")}});
    registry.addView({QStringLiteral("TIMECLOCK"), QStringLiteral("Time Clock Report"), 7, [] { return new TimeClockView(); },
                      {lb::Production, 3, QStringLiteral("Time Clock Report"), QStringLiteral("TIMECLOCK")}});
    // Terminal Status is the only entry in the Main group, and it carries -1 where the others
    // carry 5 to 7.
    registry.addView({QStringLiteral("TERMSTATUS"), QStringLiteral("Terminal Status"), -1, [] { return new TerminalStatusView(); },
                      {lb::Main, 4, QStringLiteral("Terminal Status"), QStringLiteral("TERMSTATUS")}});
    registry.addView({QStringLiteral("SUMSHIFT"), QStringLiteral("Summary Shift Report"), 6, [] { return new SummaryShiftView(); },
                      {lb::Production, 2, QStringLiteral("Summary Shift Report"), QStringLiteral("SUMMARYSHIFT")}});
}

} // namespace dk::shift
