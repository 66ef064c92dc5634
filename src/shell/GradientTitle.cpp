/*
 * Paints a caption strip: a left-to-right gradient fill with the caption drawn bold and white over
 * it, its height taken from the same bold font.
 */
#include "GradientTitle.h"

#include <QLinearGradient>
#include <QPainter>

namespace dk::shell {

GradientTitle::GradientTitle(const QString &caption, QWidget *parent) : QWidget(parent), m_caption(caption)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void GradientTitle::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

QSize GradientTitle::sizeHint() const
{
    QFont f = font();
    f.setBold(true);
    // The width of 200 is only a hint beside the expanding policy, and the height is one bold line
    // plus 10 pixels of padding.
    return {200, QFontMetrics(f).height() + 10};
}

void GradientTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0, 0, 128));
    g.setColorAt(1, QColor(16, 132, 208));
    p.fillRect(rect(), g);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

} // namespace dk::shell
