/*
 * Converts between twips and pixels using the logical dots per inch of the widget's screen. It
 * also stores and restores the main window's placement, in twips, through the settings store.
 * Loading reads the state, centring, position and size, then applies the size, then the position
 * or centring, then the state. Saving always writes the state, and writes the position and size
 * only for a normal window.
 */
#include "WindowSettings.h"

#include "SettingsValues.h"
#include "ShellState.h"
#include "viewkit/WidgetUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace dk::shell {

double twipsPerPixel(const QWidget *w)
{
    // With no widget or no screen on it, the primary screen is used; with no screen at all, 96
    // dots per inch.
    QScreen *s = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    // Example: 120 dots per inch gives 12 twips to the pixel, so 9390 twips become 782.5, rounded
    // to 783 pixels (lround rounds halves away from zero).
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(double twips, const QWidget *w)
{
    return int(std::lround(twips / twipsPerPixel(w)));
}

int pixelsToTwips(double pixels, const QWidget *w)
{
    return int(std::lround(pixels * twipsPerPixel(w)));
}

namespace {
int storedInteger(const QString &key, const QString &def)
{
    return toInteger16(leadingNumber(readSetting(key, def)));
}
} // namespace

void loadWindowSettings(QWidget *window)
{
    auto &st = shellState();
    // An Error thrown by any step quietly ends the loading; the values already applied stay as
    // they are.
    try {
        // With alwaysMaximize, the stored state is not read: the window is maximized (2) and loses
        // its maximize button.
        int windowState = 2;
        if (st.alwaysMaximize)
            window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
        else
            windowState = storedInteger(keys::WindowState, QStringLiteral("0"));
        // A stored number counts as true when it is not zero; a missing value reads "-1", so
        // centring is on by default.
        st.centered = leadingNumber(readSetting(keys::Centered, QStringLiteral("-1"))) != 0.0;
        const int left = storedInteger(keys::Left, QStringLiteral("0"));
        const int top = storedInteger(keys::Top, QStringLiteral("0"));
        // With no stored width, 9735 is written for later starts, but this start uses 9390, the
        // smallest width.
        int width = 9390;
        const QString storedWidth = readSetting(keys::Width);
        if (storedWidth.isEmpty())
            (void)writeSetting(keys::Width, QStringLiteral("9735")); // a default, read as such when not kept
        else
            width = toInteger16(leadingNumber(storedWidth));
        const int height = storedInteger(keys::Height, QStringLiteral("7200"));
        st.refreshInterval = storedInteger(keys::RefreshInterval, QStringLiteral("5"));
        st.saveSettings = leadingNumber(readSetting(keys::SaveSettings, QStringLiteral("-1"))) != 0.0;

        // The size is set before the window is moved or centred.
        window->resize(twipsToPixels(width, window), twipsToPixels(height, window));
        if (st.centered)
            centerWindow(window);
        else
            window->move(twipsToPixels(left, window), twipsToPixels(top, window));

        switch (windowState) {
        case 0: window->setWindowState(Qt::WindowNoState); break;
        case 1: window->setWindowState(Qt::WindowMinimized); break;
        case 2: window->setWindowState(Qt::WindowMaximized); break;
        // For example, a stored 3 leaves the window's state as designed.
        default: break; // not a window state: left as designed
        }
    } catch (const Error &) {
    }
}

void saveWindowSettings(const QWidget *window)
{
    const Qt::WindowStates ws = window->windowState();
    // When both flags are set, minimized wins.
    const int state = ws.testFlag(Qt::WindowMinimized) ? 1 : ws.testFlag(Qt::WindowMaximized) ? 2 : 0;
    QList<std::pair<QString, QString>> values{{keys::WindowState, numberText(state)}};
    // A minimized or maximized window writes no geometry, so the stored position and size stay
    // those of its last normal placement.
    if (state == 0) {
        const QPoint pos = window->pos();
        values << std::pair{keys::Left, numberText(pixelsToTwips(pos.x(), window))}
               << std::pair{keys::Top, numberText(pixelsToTwips(pos.y(), window))}
               << std::pair{keys::Width, numberText(pixelsToTwips(window->width(), window))}
               << std::pair{keys::Height, numberText(pixelsToTwips(window->height(), window))};
    }
    // Kept as the program ends, its window gone: a settings file that does
    // not take them keeps the place it held, and the next start opens there.
    (void)writeSettings(values);
}

} // namespace dk::shell
