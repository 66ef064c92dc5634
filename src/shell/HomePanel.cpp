/*
 * Shows the home panel: a title label placed in the constructor, a notice label that resizeEvent
 * stretches along the bottom edge, and the home picture painted between them. paintEvent reads
 * both labels' current geometry, so the picture follows each resize. setPictureShown only flips
 * the flag and asks for a repaint.
 */
#include "HomePanel.h"

#include "viewkit/Pictures.h"
#include "Version.h"
#include "WindowSettings.h"

#include <QLabel>
#include <QPainter>

namespace dk::shell {

HomePanel::HomePanel(QWidget *parent) : QWidget(parent), m_picture(viewkit::pictures::home())
{
    setObjectName(QStringLiteral("pnlMain"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_main = new QLabel(QStringLiteral("TAMBERLUND\nJob Costing"), this);
    m_main->setObjectName(QStringLiteral("lblMain"));
    m_main->setAlignment(Qt::AlignCenter);
    QFont f;
    f.setFamilies({QStringLiteral("OCR A Extended"), QStringLiteral("DejaVu Sans Mono")});
    f.setPointSizeF(21.75);
    f.setBold(true);
    m_main->setFont(f);
    m_main->setStyleSheet(QStringLiteral("color: #400000; background: transparent;"));
    // Sizes are given in twips. The title starts at x 0 and keeps this y; resizeEvent recentres it
    // across the panel's width.
    m_main->setGeometry(0, twipsToPixels(240), twipsToPixels(5115), twipsToPixels(1545));

    m_copyright = new QLabel(makerNotice(), this);
    m_copyright->setObjectName(QStringLiteral("lblCopyright"));
    m_copyright->setAlignment(Qt::AlignCenter);
    m_copyright->setStyleSheet(QStringLiteral("color: #400000; background: transparent;"));
    m_copyright->resize(twipsToPixels(4200), twipsToPixels(300));
}

void HomePanel::setPictureShown(bool shown)
{
    m_pictureShown = shown;
    update();
}

void HomePanel::paintEvent(QPaintEvent *)
{
    if (!m_pictureShown || m_picture.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Example: a title bottom of 120 and a notice top of 400 leave room 268. At width 300 a square
    // picture must fit 280 by 268, so it is drawn 268 by 268 at x 16.
    const int top = m_main->geometry().bottom() + 6;
    const int bottom = m_copyright->geometry().top() - 6;
    const int room = bottom - top;
    if (room < 40)
        return;
    const QSize size = m_picture.size().scaled(width() - 20, room, Qt::KeepAspectRatio);
    p.drawPixmap(QRect(QPoint((width() - size.width()) / 2, top), size), m_picture);
}

void HomePanel::resizeEvent(QResizeEvent *)
{
    m_main->move((width() - m_main->width()) / 2, m_main->y());
    m_copyright->setGeometry(0, height() - m_copyright->height(), width(), m_copyright->height());
}

} // namespace dk::shell
