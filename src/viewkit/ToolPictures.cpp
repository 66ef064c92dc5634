/*
 * Gives each toolbar tool its icon, either from an image file in the program folder or drawn with
 * QPainter in a 24 by 24 unit space. toolPicture picks a drawing function by name and otherwise
 * falls back to drawNavPicture. It then paints the drawing into a 24 and a 48 pixel pixmap. The
 * drawing helpers share two colours and reuse a page, ruled text and a printer.
 */
#include "ToolPictures.h"
#include "NavPictures.h"

#include "database/ProgramState.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace dk::viewkit {

namespace {

// Icon side in device-independent pixels; every drawing's coordinates lie between 0 and 24.
constexpr int kSize = 24;

const QColor kInk(52, 64, 84);
const QColor kPaper(250, 250, 246);

// Draws a page with its top-right corner folded in by 5 units. For r at 3.5,2.5 sized 13 by 17,
// the outline cuts from 11.5,2.5 to 16.5,7.5, and the last two lines draw the crease.
void page(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    const qreal fold = 5;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

// Draws count horizontal lines, gap apart from top downward, standing for text: left 6, right 13,
// top 7, count 4 and gap 2.5 give lines at 7, 9.5, 12 and 14.5.
void textLines(QPainter &p, qreal left, qreal right, qreal top, int count, qreal gap)
{
    p.setPen(QPen(QColor(120, 130, 150), 1.0));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + i * gap), QPointF(right, top + i * gap));
}

// Draws a printer in a body colour the caller chooses. The outgoing sheet is drawn after the body
// so that it lies over it, and a green dot marks the lamp.
void printer(QPainter &p, const QColor &body)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7, 2.5, 10, 7));                       // paper in
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2.5, 8.5, 19, 9), 2, 2);        // body
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 14.5, 11, 7));                    // paper out
    textLines(p, 8.5, 15.5, 17, 2, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 200, 90));
    p.drawEllipse(QPointF(18.5, 11.5), 1.2, 1.2);
}

void drawPreview(QPainter &p)
{
    page(p, QRectF(3.5, 2.5, 13, 17));
    textLines(p, 6, 13, 7, 4, 2.5);
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(17, 17), QPointF(21.5, 21.5));
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(190, 225, 250, 220));
    p.drawEllipse(QPointF(14, 14), 4.5, 4.5);
}

void drawRun(QPainter &p)
{
    QPainterPath tri;
    tri.moveTo(6, 3.5);
    tri.lineTo(20.5, 12);
    tri.lineTo(6, 20.5);
    tri.closeSubpath();
    QLinearGradient g(0, 3, 0, 21);
    g.setColorAt(0, QColor(110, 210, 110));
    g.setColorAt(1, QColor(30, 140, 40));
    p.setPen(QPen(QColor(20, 90, 30), 1.2));
    p.setBrush(g);
    p.drawPath(tri);
}

void drawSetup(QPainter &p)
{
    printer(p, QColor(200, 206, 216));
    // A small gear over the corner.
    const QPointF c(17.5, 17.5);
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(QColor(240, 190, 60));
    QPainterPath gear;
    // Eight teeth, one every quarter of pi. Each tooth runs out to radius 6 at 0.22 radians either
    // side of its angle, then back to radius 4.3 a further 0.35 radians on, so the closed path is
    // a toothed ring around the centre hole.
    for (int i = 0; i < 8; ++i) {
        const qreal a0 = i * M_PI / 4 - 0.22, a1 = i * M_PI / 4 + 0.22;
        const qreal ro = 6.0, ri = 4.3;
        if (i == 0)
            gear.moveTo(c + QPointF(ri * std::cos(a0 - 0.35), ri * std::sin(a0 - 0.35)));
        gear.lineTo(c + QPointF(ro * std::cos(a0), ro * std::sin(a0)));
        gear.lineTo(c + QPointF(ro * std::cos(a1), ro * std::sin(a1)));
        gear.lineTo(c + QPointF(ri * std::cos(a1 + 0.35), ri * std::sin(a1 + 0.35)));
    }
    gear.closeSubpath();
    p.drawPath(gear);
    p.setBrush(kPaper);
    p.drawEllipse(c, 1.8, 1.8);
}

void drawForm(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 3.5, 19, 17));
    // Four label-and-field rows, 3.5 units apart from y 6.5 to 17: a grey label stroke on the left
    // and a white input box on the right.
    for (int i = 0; i < 4; ++i) {
        const qreal y = 6.5 + i * 3.5;
        p.setPen(QPen(QColor(120, 130, 150), 1.0));
        p.drawLine(QPointF(4.5, y + 1), QPointF(8.5, y + 1));
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, y - 0.5, 9.5, 2.5));
    }
}

void drawGrid(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(kPaper);
    p.drawRect(QRectF(2.5, 3.5, 19, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 200));
    // Shades rows 1 and 3 of the four body rows, starting at 10.75 and 17.25, so that the rows
    // alternate. The row lines below fall at 7.5, 10.75, 14 and 17.25.
    for (int r = 1; r < 4; r += 2)
        p.drawRect(QRectF(3, 7.5 + r * 3.25, 18, 3.25));
    p.setBrush(QColor(150, 170, 200));
    p.drawRect(QRectF(3, 4, 18, 3.5));
    p.setPen(QPen(QColor(120, 130, 150), 0.8));
    for (int r = 0; r < 4; ++r)
        p.drawLine(QPointF(3, 7.5 + r * 3.25), QPointF(21, 7.5 + r * 3.25));
    p.drawLine(QPointF(9, 4), QPointF(9, 20.5));
    p.drawLine(QPointF(15, 4), QPointF(15, 20.5));
}

void drawClient(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(120, 160, 210));
    QPainterPath body;
    body.moveTo(4, 21);
    body.cubicTo(4, 13, 20, 13, 20, 21);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(245, 215, 180));
    p.drawEllipse(QPointF(12, 8.5), 4.5, 4.5);
}

// An open folder.
void drawOpen(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(230, 190, 90));
    QPainterPath back;
    back.moveTo(2.5, 19.5);
    back.lineTo(2.5, 5.5);
    back.lineTo(8.5, 5.5);
    back.lineTo(10.5, 7.5);
    back.lineTo(18.5, 7.5);
    back.lineTo(18.5, 10.5);
    p.drawPath(back);
    p.setBrush(QColor(250, 215, 120));
    QPainterPath front;
    front.moveTo(2.5, 19.5);
    front.lineTo(6.5, 10.5);
    front.lineTo(21.5, 10.5);
    front.lineTo(17.5, 19.5);
    front.closeSubpath();
    p.drawPath(front);
}

// A diskette.
void drawSave(QPainter &p)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(70, 100, 160));
    QPainterPath body;
    body.moveTo(3.5, 3.5);
    body.lineTo(18, 3.5);
    body.lineTo(20.5, 6);
    body.lineTo(20.5, 20.5);
    body.lineTo(3.5, 20.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(200, 206, 216));
    p.drawRect(QRectF(7.5, 3.5, 9, 6));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 12.5, 11, 8));
    textLines(p, 8.5, 15.5, 15, 2, 2.5);
}

// An invoice page ticked off: the job's lines posted for invoicing.
void drawPost(QPainter &p)
{
    page(p, QRectF(3.5, 2.5, 13, 17));
    textLines(p, 6, 13, 7, 3, 2.5);
    p.setPen(QPen(QColor(20, 110, 40), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(10.5, 15.5);
    tick.lineTo(14, 19.5);
    tick.lineTo(21, 10);
    p.drawPath(tick);
}

} // namespace

QIcon toolPicture(const QString &picture)
{
    // An empty name gives a null icon, which shows no picture.
    if (picture.isEmpty())
        return {};
    // A name with a dot is tried as a file first. When the file is absent, the part before the
    // first dot is matched as a built-in name, so a missing "preview.png" still draws PREVIEW.
    if (picture.contains(QLatin1Char('.'))) {
        const QString file = state().appDir + picture;
        if (QFileInfo::exists(file))
            return QIcon(file);
    }
    const QString name = picture.section(QLatin1Char('.'), 0, 0).toUpper();
    void (*draw)(QPainter &) = nullptr;
    if (name == QLatin1String("PREVIEW"))
        draw = drawPreview;
    else if (name == QLatin1String("PRINTER"))
        draw = [](QPainter &p) { printer(p, QColor(200, 206, 216)); };
    else if (name == QLatin1String("RUN"))
        draw = drawRun;
    else if (name == QLatin1String("SETUP"))
        draw = drawSetup;
    else if (name == QLatin1String("BYJOB"))
        draw = drawForm;
    else if (name == QLatin1String("BYCUST"))
        draw = drawGrid;
    else if (name == QLatin1String("CLIENT"))
        draw = drawClient;
    else if (name == QLatin1String("OPEN"))
        draw = drawOpen;
    else if (name == QLatin1String("SAVE"))
        draw = drawSave;
    else if (name == QLatin1String("POST"))
        draw = drawPost;
    // drawNavPicture tells whether it knows the name. A throw-away 1 by 1 pixmap lets it be asked
    // before the real pixmaps are made, and an unknown name gives a null icon.
    if (!draw) {
        // The walking, terminal and list-style tools have their own drawings.
        QPixmap probe(1, 1);
        QPainter test(&probe);
        if (!drawNavPicture(name, test))
            return {};
    }
    QIcon icon;
    // Makes pixmaps of 24 and 48 pixels, each with its device pixel ratio set so that the painter
    // still draws in 24 units. The icon picks whichever fits the screen.
    for (const int scale : {1, 2}) {
        QPixmap pm(kSize * scale, kSize * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        if (draw)
            draw(p);
        else
            drawNavPicture(name, p);
        // The painter must end before the pixmap is added to the icon.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace dk::viewkit
