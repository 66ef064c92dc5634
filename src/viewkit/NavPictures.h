#pragma once

#include <QString>

class QPainter;

namespace dk::viewkit {

// Draws the pictures of the day and record walking tools (FIRST, PREV, NEXT,
// LAST), of the terminal view's tools (CHART, LOCK, REFRESH) and of the list
// styles (VIEWLARGE, VIEWSMALL, VIEWLIST) on a 24-pixel square. False when
// the name is none of them.
bool drawNavPicture(const QString &name, QPainter &p);

} // namespace dk::viewkit
