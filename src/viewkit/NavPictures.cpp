/*
 * Paints small tool pictures with QPainter in fixed coordinates; each known name picks a sequence
 * of paths, rectangles, arcs and lines built from shared colours and three helpers. The pen and
 * brush stay as the last step set them.
 */
#include "NavPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace dk::viewkit {

namespace {

const QColor kInk(52, 64, 84);
const QColor kFill(90, 140, 200);

// Draws a filled triangle 8 wide and 12 tall, from y 6 to 18, whose tip at y 12 points right or
// left; x is its left edge either way.
void triangle(QPainter &p, qreal x, bool right)
{
    QPainterPath t;
    if (right) {
        t.moveTo(x, 6);
        t.lineTo(x + 8, 12);
        t.lineTo(x, 18);
    } else {
        t.moveTo(x + 8, 6);
        t.lineTo(x, 12);
        t.lineTo(x + 8, 18);
    }
    t.closeSubpath();
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kFill);
    p.drawPath(t);
}

void bar(QPainter &p, qreal x)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawRect(QRectF(x, 6, 2.5, 12));
}

void squares(QPainter &p, qreal size, int perRow)
{
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(QColor(170, 210, 170));
    // Spreads the squares over 20 units from offset 2: with size 8.5 and 2 per row the gap is 3,
    // so squares start at 2 and 13.5. qMax keeps a single row from dividing by zero.
    const qreal gap = (20 - perRow * size) / qMax(perRow - 1, 1);
    for (int r = 0; r < perRow; ++r)
        for (int c = 0; c < perRow; ++c)
            p.drawRect(QRectF(2 + c * (size + gap), 2 + r * (size + gap), size, size));
}

} // namespace

bool drawNavPicture(const QString &name, QPainter &p)
{
    if (name == QLatin1String("FIRST")) {
        bar(p, 5);
        triangle(p, 9, false);
    } else if (name == QLatin1String("PREV")) {
        triangle(p, 7, false);
    } else if (name == QLatin1String("NEXT")) {
        triangle(p, 9, true);
    } else if (name == QLatin1String("LAST")) {
        // LAST mirrors FIRST: the triangle spans x 6 to 14 and the bar spans 16.5 to 19.
        triangle(p, 6, true);
        bar(p, 16.5);
    } else if (name == QLatin1String("CHART")) {
        p.setPen(QPen(kInk, 1.2));
        p.drawLine(QPointF(3, 21), QPointF(21, 21));
        p.setBrush(kFill);
        const qreal heights[] = {8, 14, 5, 11};
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(4.5 + i * 4.2, 21 - heights[i], 3, heights[i]));
    } else if (name == QLatin1String("LOCK")) {
        p.setPen(QPen(kInk, 1.8));
        p.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree, so this draws the shackle's upper half, from 0
        // to 180 degrees.
        p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
        p.drawLine(QPointF(7, 9), QPointF(7, 11));
        p.drawLine(QPointF(17, 9), QPointF(17, 11));
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(QColor(230, 190, 80));
        p.drawRoundedRect(QRectF(5, 11, 14, 10), 1.5, 1.5);
    } else if (name == QLatin1String("REFRESH")) {
        p.setPen(QPen(QColor(40, 140, 60), 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(17, 2.5);
        head.lineTo(19.5, 8.5);
        head.lineTo(13, 8);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 140, 60));
        p.drawPath(head);
    } else if (name == QLatin1String("VIEWLARGE")) {
        squares(p, 8.5, 2);
    } else if (name == QLatin1String("VIEWSMALL")) {
        squares(p, 4.5, 3);
    } else if (name == QLatin1String("VIEWLIST")) {
        p.setPen(QPen(kInk, 1.0));
        for (int i = 0; i < 4; ++i) {
            p.setBrush(QColor(170, 210, 170));
            p.drawRect(QRectF(3, 3.5 + i * 4.5, 3, 3));
            p.drawLine(QPointF(8.5, 5 + i * 4.5), QPointF(20, 5 + i * 4.5));
        }
    } else {
        // Unknown names draw nothing and leave the painter's pen and brush unchanged.
        return false;
    }
    return true;
}

} // namespace dk::viewkit
