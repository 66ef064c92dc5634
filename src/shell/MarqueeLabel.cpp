/*
 * Draws the banner text and, in mode 1, moves it: the timer calls step(), which adds two pixels to
 * the offset, and paintEvent() draws the text's left edge at width minus offset, so each run
 * begins at the right edge.
 */
#include "MarqueeLabel.h"

#include <QPainter>

namespace dk::shell {

MarqueeLabel::MarqueeLabel(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setDelay(60);
    connect(&m_timer, &QTimer::timeout, this, &MarqueeLabel::step);
}

void MarqueeLabel::setText(const QString &text)
{
    m_text = text;
    m_offset = 0;
    update();
}

void MarqueeLabel::setDelay(int ms)
{
    // An interval of zero or less becomes 1 ms.
    m_timer.setInterval(qMax(1, ms));
}

void MarqueeLabel::setMode(int mode)
{
    m_mode = mode;
    m_offset = 0;
    if (mode == 1)
        m_timer.start();
    else
        m_timer.stop();
    update();
}

QSize MarqueeLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text.section('\n', 0, 0)) / 2, fm.height() * 2 + 6};
}

void MarqueeLabel::step()
{
    m_offset += 2;
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    // Passed once the text's right end is left of the panel: with a 200-pixel panel and 300-pixel
    // text, offset 502 draws it from -302 to -2.
    if (m_offset > width() + textWidth) {
        m_offset = 0;
        emit cycleEnded();
    }
    update();
}

void MarqueeLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    if (m_mode == 1) {
        const int y = (height() + fontMetrics().ascent() - fontMetrics().descent()) / 2;
        p.drawText(width() - m_offset, y, m_text);
    } else {
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
}

} // namespace dk::shell
