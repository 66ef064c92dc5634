#include "ReportPainter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace dk::report {

namespace {

// How far, in device pixels, a text as the device sets it may differ from
// its measured width before it is drawn to that width.
constexpr double kWidthTolerance = 0.05;

} // namespace

void paintPage(QPainter &p, const ReportLayout &layout, int page, double dpi)
{
    const double k = dpi / 72.0 * layout.scale();
    auto dev = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    QVector<QFont> fonts;
    QVector<QFontMetricsF> metrics;
    for (const StyleDef &s : layout.styles()) {
        fonts << QFont(reportFont(layout.fontFamily(), s, layout.scale()), p.device());
        metrics << QFontMetricsF(fonts.last(), p.device());
    }
    const QString pageNumber = QString::number(page + 1);
    const QString pages = QString::number(layout.pageCount());
    // Text and rules are black: the pen is set once for the page.
    p.setPen(QPen(Qt::black, qMax(1.0, 0.5 * dpi / 72.0 * layout.scale())));
    int current = -1;
    for (const LayoutItem &it : layout.pageItems(page)) {
        switch (it.kind) {
        case LayoutItem::Kind::Fill:
            p.fillRect(dev(it.rect), it.color);
            break;
        case LayoutItem::Kind::Rule: {
            const QRectF r = dev(it.rect);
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
            double width = it.textWidth * k;
            if (text.contains(pageMark()) || text.contains(pagesMark())) {
                text.replace(pageMark(), pageNumber).replace(pagesMark(), pages);
                width = fm.horizontalAdvance(text);
            }
            // The text stands where drawing it in its rectangle with the
            // item's alignment, centred in the height, would put it.
            const QRectF r = dev(it.rect);
            double x = r.left();
            if (it.align & Qt::AlignRight)
                x = r.right() - width;
            else if (it.align & Qt::AlignHCenter)
                x = r.left() + (r.width() - width) / 2;
            const double baseline = r.top() + (r.height() - fm.ascent() - fm.descent()) / 2 + fm.ascent();
            // A device of low resolution sets the type at a whole number of
            // its pixels, so a text can come out wider or narrower there than
            // the layout measured it (a preview at 96 dpi draws 9.5 points at
            // 13 pixels, 2.7% wide). Such a text is drawn to its measured
            // width, so that it ends where the layout ends it and never runs
            // into its neighbour or past the printable area.
            const double drawn = fm.horizontalAdvance(text);
            if (drawn > 0 && std::abs(drawn - width) > kWidthTolerance) {
                p.save();
                p.translate(x, baseline);
                p.scale(width / drawn, 1);
                p.drawText(QPointF(0, 0), text);
                p.restore();
            } else {
                p.drawText(QPointF(x, baseline), text);
            }
            break;
        }
        }
    }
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
