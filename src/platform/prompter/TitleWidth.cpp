/*
 * Works out how wide a window must be for its title bar to show its whole title, and raises a
 * dialog's minimum width to that.
 */
#include "TitleWidth.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace dk {

int titleWidth(const QWidget &window)
{
    if (window.windowTitle().isEmpty())
        return 0;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // The bar is whichever is taller: the style's title bar, or the bold font's line plus 8
    // pixels.
    const int bar = qMax(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), QFontMetrics(font).height() + 8);
    const int frame = window.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    // For a 200-pixel title, a bar of 24 and a frame of 4, this gives 200 + 96 + 8 = 304.
    int width = QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 4 * bar + 2 * frame;
    if (const QScreen *screen = window.screen())
        width = qMin(width, screen->availableGeometry().width() - 2 * frame);
    return width;
}

void fitTitle(QWidget &window)
{
    const int width = titleWidth(window);
    // The minimum width only ever grows here, so a wider minimum the dialog already had is kept.
    if (width > window.minimumWidth())
        window.setMinimumWidth(width);
}

} // namespace dk
