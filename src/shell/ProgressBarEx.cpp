/*
 * Keeps a value within min..max and shows it as filled blocks in a picture set on the status-bar
 * label. resizeEx() takes the picture's size from the panel and host, calcBlocks() derives the
 * blocks from its height, and drawBar() paints them. Setters clamp and then call refresh(), which
 * does nothing until a picture exists.
 */
#include "ProgressBarEx.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <cmath>

namespace dk::shell {

namespace {
int roundEven(double v)
{
    // Under the default rounding mode a tie goes to the even number: 2.5 gives 2, 3.5 gives 4.
    return int(std::nearbyint(v));
}
} // namespace

ProgressBarEx::ProgressBarEx()
{
    const QPalette pal = QApplication::palette();
    m_fore = pal.color(QPalette::Highlight);
    m_back = pal.color(QPalette::Button);
}

void ProgressBarEx::setHost(QWidget *statusBar, QLabel *panel)
{
    m_host = statusBar;
    m_panel = panel;
    resizeEx();
}

void ProgressBarEx::setValue(int v)
{
    m_value = std::clamp(v, m_min, m_max);
    refresh();
}

bool ProgressBarEx::setMin(int v)
{
    if (v >= m_max)
        return false;
    m_min = v;
    if (m_value < m_min)
        m_value = m_min;
    refresh();
    return true;
}

bool ProgressBarEx::setMax(int v)
{
    if (v <= m_min)
        return false;
    m_max = v;
    if (m_value > m_max)
        m_value = m_max;
    refresh();
    return true;
}

void ProgressBarEx::setForeColor(const QColor &c)
{
    m_fore = c;
    if (!m_picture.isNull())
        refresh();
}

void ProgressBarEx::setBackColor(const QColor &c)
{
    m_back = c;
    if (!m_picture.isNull())
        refresh();
}

void ProgressBarEx::refresh(bool clearFirst)
{
    if (m_picture.isNull())
        return;
    if (clearFirst) {
        m_picture.fill(m_back);
        m_filledDrawn = 0; // a cleared picture shows no filled block
    }
    drawBar();
}

void ProgressBarEx::resize()
{
    calcBlocks();
    refresh(true);
}

void ProgressBarEx::calcBlocks()
{
    m_margin = 2;
    m_gap = 3;
    // A picture 18 high gives blocks 14 high and 9 wide (two thirds of 14 is 9.33); a width of 100
    // then counts 100 / 12 + 1 = 9 blocks, one more than fits.
    m_blockHeight = roundEven(m_picture.height() - 2.0 * m_margin);
    m_blockWidth = roundEven(2.0 / 3.0 * m_blockHeight);
    m_blockCount = m_blockWidth + m_gap > 0 ? m_picture.width() / (m_blockWidth + m_gap) + 1 : 0;
}

void ProgressBarEx::resizeEx()
{
    if (m_inResize)
        return;
    int width = m_picture.isNull() ? 0 : m_picture.width();
    int height = m_picture.isNull() ? 0 : m_picture.height();
    if (m_host && m_panel) {
        width = std::max(m_panel->width(), m_panel->minimumWidth()) - 4;
        height = m_host->height() - 4;
    }
    if (width <= 0 || height <= 0)
        return;
    m_picture = QPixmap(width, height);
    calcBlocks();
    int needed = m_gap + m_blockCount * (m_blockWidth + m_gap);
    const int inner = m_picture.width();
    // The counted blocks overrun the width by over, and one block fewer leaves under spare; the
    // fewer is taken when under is no larger. In the example 9 blocks need 111 (over 11) and 8
    // need 99 (under 1), so 8 are kept and the picture is cut to 99 wide.
    const int over = needed - inner;
    const int under = inner - (needed - m_blockWidth - m_gap);
    if (under <= over) {
        --m_blockCount;
        needed = m_gap + m_blockCount * (m_blockWidth + m_gap);
    }
    m_inResize = true;
    if (needed > 0)
        m_picture = QPixmap(needed, height);
    m_inResize = false;
    refresh(true);
}

void ProgressBarEx::drawBar()
{
    const double range = double(m_max) - double(m_min);
    // Filled blocks in proportion to the value: 50 of 0..100 with 8 blocks fills 4.
    const int n = roundEven((double(m_value) - double(m_min)) / range * m_blockCount);
    if (n == m_filledDrawn)
        return;
    m_filledDrawn = n;
    ++m_drawings;
    {
        QPainter p(&m_picture);
        int x = m_margin;
        for (int i = 1; i <= m_blockCount; ++i) {
            const QColor &c = i <= n ? m_fore : m_back;
            p.fillRect(QRect(QPoint(x, m_margin), QPoint(x + m_blockWidth, m_margin + m_blockHeight - 1)), c);
            x += m_blockWidth + m_gap;
        }
    }
    if (m_panel) {
        m_panel->setPixmap(m_picture);
        // repaint() paints at once rather than queueing the paint as update() would.
        m_panel->repaint();
    }
    // Long loops report through the bar: let the window answer while they run.
    QCoreApplication::processEvents();
}

} // namespace dk::shell
