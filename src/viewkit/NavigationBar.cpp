/*
 * Builds a strip of record-navigation tool buttons whose pictures are painted at run time, so no
 * image files are needed. The constructor walks one fixed table in display order, makes a 16 by 16
 * icon for each entry with navIcon, and keeps each button in m_buttons under its Position. In Full
 * mode each button sits under a small key caption made by withKeyCaption; MovesOnly keeps just
 * First, Previous, Next and Last, with no captions. A click only emits clicked with the position,
 * and the owning view carries out the action.
 */
#include "NavigationBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace dk::viewkit {

namespace {

// Edge of the square icon in pixels; the constructor also uses it as the button icon size, so the
// drawn coordinates below assume a 16-pixel canvas.
constexpr int kIcon = 16;

// The button pictures, drawn so that they need no picture files.
QIcon navIcon(int position)
{
    QPixmap pm(kIcon, kIcon);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 110);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    // Each triangle is 5 pixels wide and runs from y 3 to 13, so its point sits on the middle row,
    // y 8; x is its left edge. For example, Previous at 5.5 gives the points (10.5,3), (5.5,8) and
    // (10.5,13).
    auto triangle = [&](double x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3); path.lineTo(x, 8); path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3); path.lineTo(x + 5, 8); path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (position) {
    // Stop bar at x 3.5, then two left triangles spanning 5 to 10 and 10 to 15. Last mirrors this:
    // triangles spanning 1 to 11 and a bar at 12.5.
    case NavigationBar::First: p.drawLine(QPointF(3.5, 3), QPointF(3.5, 13)); triangle(5, true); triangle(10, true); break;
    case NavigationBar::Previous: triangle(5.5, true); break;
    case NavigationBar::Next: triangle(5.5, false); break;
    case NavigationBar::Last: triangle(1, false); triangle(6, false); p.drawLine(QPointF(12.5, 3), QPointF(12.5, 13)); break;
    // Add, Cancel, Save and Delete replace the ink pen with a thicker coloured one and draw lines
    // only, so the ink brush set above plays no part in them.
    case NavigationBar::Add:
        p.setPen(QPen(QColor(0, 110, 0), 2.2));
        p.drawLine(QPointF(8, 3), QPointF(8, 13)); p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case NavigationBar::Cancel:
        p.setPen(QPen(QColor(160, 0, 0), 2.2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12)); p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case NavigationBar::Save:
        p.setPen(QPen(QColor(0, 110, 0), 2.2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case NavigationBar::Delete:
        p.setPen(QPen(QColor(160, 0, 0), 2.2));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case NavigationBar::Find:
        // No brush, so the lens of the magnifier stays an open ring.
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(6.5, 6.5), 3.8, 3.8);
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(13.5, 13.5));
        break;
    // A position missing from the switch gets a blank transparent icon.
    default: break;
    }
    return QIcon(pm);
}

struct ButtonEntry {
    NavigationBar::Position position;
    const char *key;
    const char *tip;
    const char *name;
};

} // namespace

// The returned box owns control, which is reparented into it. The caption is added first, so the
// key name sits above the control, bottom-aligned against it, with no margins or spacing between
// them.
QWidget *NavigationBar::withKeyCaption(QWidget *control, const QString &key, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *caption = new QLabel(key, box);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    caption->setFont(f);
    caption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    caption->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0); background: transparent;"));
    v->addWidget(caption);
    control->setParent(box);
    v->addWidget(control, 0, Qt::AlignHCenter);
    return box;
}

NavigationBar::NavigationBar(Kind kind, QWidget *parent) : QWidget(parent)
{
    // The order of this table is the left-to-right order of the bar. Each entry holds the
    // position, the key caption, the tooltip and the object name.
    static const ButtonEntry full[] = {
        {First, "Home", "First Record", "navFirst"},   {Previous, "PgUp", "Previous Record", "navPrevious"},
        {Add, "Ins", "Add Record", "navAdd"},          {Cancel, "Esc", "Cancel Changes", "navCancel"},
        {Save, "F10", "Save Record", "navSave"},       {Delete, "Alt-D", "Delete Record", "navDelete"},
        {Find, "Ctl-F", "Find Record", "navFind"},     {Next, "PgDn", "Next Record", "navNext"},
        {Last, "End", "Last Record", "navLast"},
    };
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(3, 0, 3, 2);
    h->setSpacing(1);
    for (const auto &b : full) {
        // Only the four move positions survive the MovesOnly filter.
        const bool move = b.position == First || b.position == Previous || b.position == Next || b.position == Last;
        if (kind == Kind::MovesOnly && !move)
            continue;
        auto *btn = new QToolButton;
        btn->setObjectName(QString::fromLatin1(b.name));
        btn->setIcon(navIcon(b.position));
        btn->setIconSize(QSize(kIcon, kIcon));
        btn->setToolTip(QString::fromLatin1(b.tip));
        btn->setAutoRaise(false);
        // Without focus, a click leaves keyboard focus on whatever widget had it.
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setFixedSize(26, 24);
        const Position pos = b.position;
        // The position is captured by value, and the signal carries it as an int, e.g. Next
        // arrives as 8.
        connect(btn, &QToolButton::clicked, this, [this, pos] { emit clicked(pos); });
        m_buttons.insert(pos, btn);
        // Only Full mode wraps the button in a caption box. In MovesOnly the bare button goes
        // straight into the layout.
        h->addWidget(kind == Kind::Full ? withKeyCaption(btn, QString::fromLatin1(b.key), this) : btn);
    }
    setObjectName(QStringLiteral("Data"));
}

void NavigationBar::setButtonEnabled(Position p, bool on)
{
    // A position with no button, such as Add on a MovesOnly bar, finds null in the hash, so the
    // call does nothing.
    if (auto *b = m_buttons.value(p))
        b->setEnabled(on);
}

} // namespace dk::viewkit
