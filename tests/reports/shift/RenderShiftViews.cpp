// Renders the shift, attendance and terminal views to PNG files, on the
// sample shop, at the panel size of the default main window and at a large
// one, so that they can be looked at: shift_render <folder>.
#include "RenderShop.h"

#include "viewkit/DateRangeRow.h"
#include "reports/shift/ShiftDayView.h"
#include "reports/shift/SummaryShiftView.h"
#include "reports/shift/TerminalStatusView.h"
#include "reports/shift/TimeClockView.h"

#include <QApplication>

using namespace dk;
using namespace dk::shift;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    const QSize small(470, 360), large(1100, 760);
    for (const auto &[name, size] : {std::pair{QStringLiteral("small"), small}, std::pair{QStringLiteral("large"), large}}) {
        auto *sum = new SummaryShiftView;
        sum->range()->choose(shop::DatePreset::All);
        emit sum->range()->changed();
        test::shoot(sum, shop.out("sumshift-" + name + ".png"), size);
        auto *shift = new ShiftDayView;
        test::shoot(shift, shop.out("shift-" + name + ".png"), size);
        auto *clock = new TimeClockView;
        clock->range()->choose(shop::DatePreset::All);
        emit clock->range()->changed();
        test::shoot(clock, shop.out("timeclock-" + name + ".png"), size);
        auto *terms = new TerminalStatusView;
        test::shoot(terms, shop.out("terminals-" + name + ".png"), size);
    }
    return 0;
}
