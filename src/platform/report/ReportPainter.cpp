#include "ReportPainter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

namespace dk::report {

void paintPage(QPainter &p, const ReportLayout &layout, int page, double dpi)
{
    // The page is drawn in the pixels its texts were measured in, with the
    // fonts they were measured with, and scaled to the device as a whole: a
    // text comes out as wide as it measured on every device (a device of low
    // resolution would set the type at a whole number of its own pixels,
    // 13 for 9.5 points at 96 dpi, 2.7% wide, and run a right-aligned text
    // past its edge or a column into the next one).
    constexpr double unit = kLayoutDpi / 72.0;   // layout pixels per point
    const double toDevice = dpi / kLayoutDpi * layout.scale();
    auto px = [](const QRectF &r) { return QRectF(r.x() * unit, r.y() * unit, r.width() * unit, r.height() * unit); };
    p.save();
    p.scale(toDevice, toDevice);
    QVector<QFont> fonts;
    QVector<QFontMetricsF> metrics;
    for (const StyleDef &s : layout.styles()) {
        fonts << layoutFont(layout.fontFamily(), s);
        metrics << QFontMetricsF(fonts.last());
    }
    const QString pageNumber = QString::number(page + 1);
    const QString pages = QString::number(layout.pageCount());
    // Text and rules are black: the pen is set once for the page, half a
    // point wide and at least a pixel of the device.
    p.setPen(QPen(Qt::black, qMax(1.0 / toDevice, 0.5 * unit)));
    int current = -1;
    for (const LayoutItem &it : layout.pageItems(page)) {
        switch (it.kind) {
        case LayoutItem::Kind::Fill:
            p.fillRect(px(it.rect), it.color);
            break;
        case LayoutItem::Kind::Rule: {
            const QRectF r = px(it.rect);
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            break;
        }
        case LayoutItem::Kind::Text: {
            if (it.style != current) {
                p.setFont(fonts[it.style]);
                current = it.style;
            }
            const QFontMetricsF &fm = metrics[it.style];
            QString text = it.text;
            double width = it.textWidth * unit;
            if (text.contains(pageMark()) || text.contains(pagesMark())) {
                text.replace(pageMark(), pageNumber).replace(pagesMark(), pages);
                width = fm.horizontalAdvance(text);
            }
            // The text stands where drawing it in its rectangle with the
            // item's alignment, centred in the height, would put it.
            const QRectF r = px(it.rect);
            double x = r.left();
            if (it.align & Qt::AlignRight)
                x = r.right() - width;
            else if (it.align & Qt::AlignHCenter)
                x = r.left() + (r.width() - width) / 2;
            const double baseline = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
            p.drawText(QPointF(x, baseline), text);
            break;
        }
        }
    }
    p.restore();
}

int paintReport(const ReportContent &content, QPagedPaintDevice *device)
{
    const QPageLayout pl = device->pageLayout();
    const QRectF printable = pl.paintRect(QPageLayout::Point);
    const ReportLayout layout = layoutReport(content, printable.size());
    QPainter p;
    if (!p.begin(device))
        return -1;
    p.setRenderHint(QPainter::TextAntialiasing);
    const double dpi = device->logicalDpiX();
    for (int i = 0; i < layout.pageCount(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(p, layout, i, dpi);
    }
    p.end();
    return layout.pageCount();
}

QPageLayout templatePageLayout(const ReportTemplate &t)
{
    return QPageLayout(t.pageSize, t.orientation, t.margins, QPageLayout::Point);
}

} // namespace dk::report
