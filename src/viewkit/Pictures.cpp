/*
 * Paints every picture the program shows, in code, using QPainter and gradients. A few shared inks
 * feed three private helpers. drawSheets draws a fanned stack of printed pages into any box.
 * groupColour and glyph map a picture key to a tile colour and a short symbol, and tile paints a
 * rounded gradient square with that text. The public functions put these together into the splash,
 * the home panel, the group backdrop, list-bar item icons and the window icon. Each call paints a
 * new pixmap, and nothing is cached between calls.
 */
#include "Pictures.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace dk::viewkit::pictures {

namespace {

// Shared inks. Cyan, Magenta, Yellow and Key are the four process colours, used for the sheet
// colour bar and the overlapping circles on the home picture.
const QColor Navy(24, 44, 84);
const QColor Teal(22, 110, 130);
const QColor Paper(250, 248, 240);
const QColor Cyan(0, 160, 220);
const QColor Magenta(220, 0, 120);
const QColor Yellow(245, 210, 0);
const QColor Key(40, 40, 40);

// A fanned stack of printed sheets with a colour bar, drawn at (x, y) in a box of w by h.
void drawSheets(QPainter &p, const QRectF &box)
{
    p.save();
    // Drawing happens around the box centre, so each sheet rotates about the middle of the stack.
    p.translate(box.center());
    const double w = box.width() * 0.62;
    const double h = box.height() * 0.78;
    const QColor bars[] = {Cyan, Magenta, Yellow, Key};
    // Counting down draws sheet 3 first and sheet 0 last, on top. Rotations run -9 + i*6 degrees:
    // 9, 3, -3 and -9 for the top sheet.
    for (int i = 3; i >= 0; --i) {
        // Each sheet saves and restores the painter, so one sheet's rotation does not add to the
        // next.
        p.save();
        p.rotate(-9.0 + i * 6.0);
        QRectF sheet(-w / 2, -h / 2, w, h);
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(Paper);
        p.drawRect(sheet);
        if (i == 0) {
            // the top sheet: a colour bar and lines of type
            const double bw = w * 0.8 / 4;
            for (int b = 0; b < 4; ++b)
                p.fillRect(QRectF(sheet.left() + w * 0.1 + b * bw, sheet.top() + h * 0.08, bw - 2, h * 0.06), bars[b]);
            p.setPen(QPen(QColor(120, 120, 130), 2));
            for (int l = 0; l < 6; ++l) {
                const double ly = sheet.top() + h * (0.25 + l * 0.1);
                const double len = (l % 3 == 2) ? w * 0.5 : w * 0.78;
                p.drawLine(QPointF(sheet.left() + w * 0.1, ly), QPointF(sheet.left() + w * 0.1 + len, ly));
            }
        }
        p.restore();
    }
    p.restore();
}

QColor groupColour(const QString &key)
{
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("ABOUT"), QColor(40, 90, 160)},     {QStringLiteral("SYSINFO"), QColor(40, 90, 160)},
        {QStringLiteral("WEB"), QColor(40, 90, 160)},       {QStringLiteral("SETTINGS"), QColor(40, 90, 160)},
        {QStringLiteral("TERMSTATUS"), QColor(40, 90, 160)},{QStringLiteral("TIMECARD"), QColor(40, 90, 160)},
        {QStringLiteral("ORDERENTRY"), QColor(176, 84, 24)},{QStringLiteral("ARCHIVE"), QColor(176, 84, 24)},
        {QStringLiteral("PICKSLIP"), QColor(176, 84, 24)},  {QStringLiteral("WIPLISTINGS"), QColor(30, 120, 80)},
        {QStringLiteral("ACTIVITY"), QColor(30, 120, 80)},  {QStringLiteral("DRAVICK"), QColor(30, 120, 80)},
        {QStringLiteral("PIVOT"), QColor(30, 120, 80)},     {QStringLiteral("OVERDUE"), QColor(170, 40, 40)},
        {QStringLiteral("JOBSTATUS"), QColor(30, 120, 80)}, {QStringLiteral("INTINV"), QColor(30, 120, 80)},
        {QStringLiteral("PRODHOURS"), QColor(110, 60, 150)},{QStringLiteral("SHIFTREPORT"), QColor(110, 60, 150)},
        {QStringLiteral("SUMMARYSHIFT"), QColor(110, 60, 150)}, {QStringLiteral("TIMECLOCK"), QColor(110, 60, 150)},
        {QStringLiteral("PRODANALYSIS"), QColor(110, 60, 150)}, {QStringLiteral("DEPTPROD"), QColor(110, 60, 150)},
    };
    // A key not in the table gets the slate default (70, 90, 110).
    return colours.value(key, QColor(70, 90, 110));
}

QString glyph(const QString &key)
{
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("ABOUT"), QStringLiteral("i")},
        {QStringLiteral("SYSINFO"), QString(QChar(0x2139))},
        {QStringLiteral("WEB"), QStringLiteral("@")},
        {QStringLiteral("SETTINGS"), QString(QChar(0x2699))},
        {QStringLiteral("TERMSTATUS"), QString(QChar(0x25A3))},
        {QStringLiteral("TIMECARD"), QString(QChar(0x25F7))},
        {QStringLiteral("ORDERENTRY"), QString(QChar(0x270E))},
        {QStringLiteral("ARCHIVE"), QString(QChar(0x26C1))},
        {QStringLiteral("PICKSLIP"), QString(QChar(0x2709))},
        {QStringLiteral("WIPLISTINGS"), QString(QChar(0x2261))},
        {QStringLiteral("ACTIVITY"), QString(QChar(0x21C4))},
        {QStringLiteral("DRAVICK"), QStringLiteral("$")},
        {QStringLiteral("PIVOT"), QString(QChar(0x229E))},
        {QStringLiteral("DEPTS"), QString(QChar(0x2302))},
        {QStringLiteral("OPS"), QString(QChar(0x2692))},
        {QStringLiteral("EMPLOYEES"), QString(QChar(0x263A))},
        {QStringLiteral("PRODUCTS"), QString(QChar(0x2752))},
        {QStringLiteral("JOBS"), QString(QChar(0x2637))},
        {QStringLiteral("PASSWORDS"), QString(QChar(0x26B7))},
        {QStringLiteral("MARKUP"), QStringLiteral("%")},
        {QStringLiteral("IMPORT"), QString(QChar(0x21E9))},
        {QStringLiteral("REFRESHITEMS"), QString(QChar(0x27F3))},
        {QStringLiteral("REPAIR"), QString(QChar(0x271A))},
        {QStringLiteral("CONCUR"), QString(QChar(0x2615))},
        {QStringLiteral("PRODHOURS"), QString(QChar(0x25F4))},
        {QStringLiteral("SHIFTREPORT"), QString(QChar(0x21BB))},
        {QStringLiteral("SUMMARYSHIFT"), QString(QChar(0x03A3))},
        {QStringLiteral("TIMECLOCK"), QString(QChar(0x25F7))},
        {QStringLiteral("PRODANALYSIS"), QString(QChar(0x2197))},
        {QStringLiteral("DEPTPROD"), QString(QChar(0x25A5))},
        {QStringLiteral("OVERDUE"), QString(QChar(0x26A0))},
        {QStringLiteral("JOBSTATUS"), QString(QChar(0x2691))},
        {QStringLiteral("INTINV"), QString(QChar(0x270D))},
    };
    // A key not in the table shows its own first two characters, e.g. an unlisted "REPORTS" shows
    // "RE".
    return glyphs.value(key, key.left(2));
}

QPixmap tile(const QColor &base, const QString &text, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, base.lighter(140));
    g.setColorAt(1, base.darker(115));
    p.setPen(QPen(base.darker(160), 1));
    p.setBrush(g);
    // Inset by 1.5 so the 1-pixel border is not clipped at the pixmap edge. The corner radius is a
    // sixth of the size, about 5.3 at 32.
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // Two-character text is set smaller so it fits: at 32 pixels a single symbol is 20 pixels
    // high, two letters 14.
    f.setPixelSize(text.size() > 1 ? size * 9 / 20 : size * 5 / 8);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    return pm;
}

} // namespace

QPixmap splash()
{
    // The frame is a diagonal gradient. The sheet stack goes in a 150 by 170 box at the right (x
    // 250 to 400), and three lines of text sit at the left: a letter-spaced small title, a large
    // bold italic name and a word-wrapped two-line tagline.
    const int w = 420, h = 270;
    QPixmap pm(w, h);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, Navy);
    g.setColorAt(1, Teal);
    p.fillRect(pm.rect(), g);
    drawSheets(p, QRectF(w - 170, 30, 150, 170));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(small);
    p.setPen(QColor(200, 220, 235));
    p.drawText(QRect(24, 34, 250, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TAMBERLUND"));
    QFont big(QStringLiteral("DejaVu Serif"));
    big.setPixelSize(54);
    big.setBold(true);
    big.setItalic(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 52, 260, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Dravick"));
    QFont tag(QStringLiteral("DejaVu Sans"));
    tag.setPixelSize(14);
    p.setFont(tag);
    p.setPen(QColor(225, 235, 240));
    p.drawText(QRect(24, 124, 250, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               QStringLiteral("Job cost and shop-floor reporting\nfor commercial printers"));
    return pm;
}

QPixmap groupBackground(const QSize &size)
{
    // An invalid size falls back to 360 by 453.
    QPixmap pm(size.isValid() ? size : QSize(360, 453));
    QPainter p(&pm);
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0, QColor(222, 230, 240));
    g.setColorAt(1, QColor(188, 202, 220));
    p.fillRect(pm.rect(), g);
    return pm;
}

QPixmap home()
{
    const int w = 269, h = 457;
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // three process inks laid over each other, as on a press proof
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setPen(Qt::NoPen);
    const QPointF centre(w / 2.0, 120);
    const double r = 62;
    const QColor inks[] = {Cyan, Magenta, Yellow};
    for (int i = 0; i < 3; ++i) {
        // The three centres lie 38 pixels from the middle at -90, 30 and 150 degrees, so the first
        // circle sits straight above it, e.g. (134.5, 82) for the 269-wide picture.
        const double a = (-90.0 + i * 120.0) * 3.14159265 / 180.0;
        p.setBrush(inks[i]);
        p.drawEllipse(centre + QPointF(std::cos(a) * 38, std::sin(a) * 38), r, r);
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // a registration mark
    p.setPen(QPen(Key, 2));
    p.setBrush(Qt::NoBrush);
    // A circle of radius 11 with crosshairs reaching 17 each way, 30 pixels in from the top right
    // corner.
    const QPointF mark(w - 30, 30);
    p.drawEllipse(mark, 11, 11);
    p.drawLine(mark - QPointF(17, 0), mark + QPointF(17, 0));
    p.drawLine(mark - QPointF(0, 17), mark + QPointF(0, 17));
    drawSheets(p, QRectF(20, 250, 229, 200));
    return pm;
}

QIcon item(const QString &pictureKey)
{
    QIcon icon;
    // One 32-pixel tile only. Other sizes are scaled from it by QIcon.
    icon.addPixmap(tile(groupColour(pictureKey), glyph(pictureKey), 32));
    return icon;
}

QIcon program()
{
    QIcon icon;
    // Three sizes of the same "D" tile let QIcon pick the nearest one for each place the icon is
    // shown.
    for (int s : {16, 32, 48})
        icon.addPixmap(tile(Teal, QStringLiteral("D"), s));
    return icon;
}

} // namespace dk::viewkit::pictures
