/*
 * Paints a job-status cell as a shaded round light in place of its number. The style first draws
 * the item's background, selection and focus with the text cleared, so only the light shows on
 * top. The status read in the edit role picks the open or the closed colour. sizeHint keeps each
 * cell at least 16 by 14 so the light has room.
 */
#include "StatusLightDelegate.h"

#include "platform/db/Values.h"

#include <QApplication>
#include <QPainter>

namespace dk::cost {

void StatusLightDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QVariant v = index.data(Qt::EditRole);
    // Null or 0 means open; any other value means closed.
    const bool open = db::isNull(v) || db::readLong(v) == 0;
    const QColor c = open ? openColour() : closedColour();
    // The diameter is at most 10 and leaves 2 pixels each side. A 30x18 cell gives min(10, 18-4) =
    // 10. A 20x5 cell gives 1, so nothing is drawn.
    const qreal d = qMin<qreal>(10.0, qMin(opt.rect.width(), opt.rect.height()) - 4.0);
    if (d <= 2)
        return;
    const QRectF r(opt.rect.center().x() - d / 2 + 0.5, opt.rect.center().y() - d / 2 + 0.5, d, d);
    // The highlight sits up and to the left of centre, and the colour darkens toward the rim,
    // which gives the light a domed look.
    QRadialGradient g(r.center() - QPointF(d / 6, d / 6), d / 1.5);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(0.55, c);
    g.setColorAt(1, c.darker(140));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(c.darker(180), 0.8));
    painter->setBrush(g);
    painter->drawEllipse(r);
    painter->restore();
}

QSize StatusLightDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    return s.expandedTo(QSize(16, 14));
}

} // namespace dk::cost
