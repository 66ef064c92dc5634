#pragma once

#include <QRect>

class QPainter;
class QWidget;

namespace dk::viewkit {

// The blue-grey gradient the record and entry forms stand on.
void paintFormBackground(QPainter &p, const QWidget *view);
// The grey shadow of a panel on that background, offset down and right.
void paintPanelShadow(QPainter &p, const QRect &panel, int offset = 2);
// Centres a block of widgets in an area at its size hint, no larger than the area.
void centreBlock(QWidget *block, const QRect &area);

} // namespace dk::viewkit
