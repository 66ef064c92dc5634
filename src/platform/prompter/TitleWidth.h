#pragma once

class QWidget;

namespace dk {

// The width a window needs to show its title whole in the title bar a
// window manager draws round it: the title in the bar's bold font, beside
// the window's icon and its three buttons (each a square as high as the
// bar), and the frame on either side; at most the width of the screen the
// window is on. 0 for a window without a title.
int titleWidth(const QWidget &window);

// Makes a dialog at least that wide (its layout lays its content out in
// the width), so that its title shows whole.
void fitTitle(QWidget &window);

} // namespace dk
