/*
 * Painting and layout helpers for the forms: a vertical gradient over the view's full height, and
 * a grey shadow drawn as the panel shifted by the offset.
 */
#include "FormBackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

namespace dk::viewkit {

void paintFormBackground(QPainter &p, const QWidget *view)
{
    QLinearGradient g(0, 0, 0, view->height());
    g.setColorAt(0, QColor(178, 192, 210));
    g.setColorAt(1, QColor(132, 150, 176));
    p.fillRect(view->rect(), g);
}

void paintPanelShadow(QPainter &p, const QRect &panel, int offset)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(panel.translated(offset, offset));
}

void centreBlock(QWidget *block, const QRect &area)
{
    // Given an area of 400 by 300 and a hint of 200 by 100, the block lands 100 right and 100 down
    // from the area's corner.
    const QSize s = block->sizeHint().expandedTo(block->minimumSizeHint()).boundedTo(area.size());
    block->setGeometry(QRect(area.topLeft() + QPoint((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s));
}

} // namespace dk::viewkit
