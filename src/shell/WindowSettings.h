#pragma once

class QWidget;

namespace dk::shell {

// Placement of the main window is stored in twips: 1440 to the inch, so
// 15 twips to the pixel at 96 dots per inch.
double twipsPerPixel(const QWidget *w = nullptr);
int twipsToPixels(double twips, const QWidget *w = nullptr);
int pixelsToTwips(double pixels, const QWidget *w = nullptr);

// The smallest size of the main window, twips.
constexpr int MinMainWidthTwips = 9390;
constexpr int MinMainHeightTwips = 7200;

// Places the main window from the stored values (state, centring, position,
// size) and loads the centring, refresh-interval and save-on-exit settings.
// Missing values are written back with their defaults. The first value that
// does not convert ends it: the steps after it are skipped.
void loadWindowSettings(QWidget *window);
// Writes the window's state; for a normal window also its position and size.
void saveWindowSettings(const QWidget *window);

} // namespace dk::shell
