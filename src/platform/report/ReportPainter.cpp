#include "ReportPainter.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace dk::report {

void paintPage(QPainter &p, const ReportLayoutResult &layout, int page, double dpi)
{
    const double k = dpi / 72.0 * layout.scale;
    auto dev = [k](const QRectF &r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
    QVector<QFont> fonts;
    for (const StyleDef &s : layout.styles) {
        QFont f = reportFont(layout.fontFamily, s, layout.scale);
        fonts << QFont(f, p.device());
    }
    const QString pages = QString::number(layout.pages.size());
    const QPen rulePen(Qt::black, qMax(1.0, 0.5 * dpi / 72.0 * layout.scale));
    int current = -1;
    for (const LayoutItem &it : layout.pages[page].items) {
        switch (it.kind) {
        case LayoutItem::Kind::Fill:
            p.fillRect(dev(it.rect), it.color);
            break;
        case LayoutItem::Kind::Rule: {
            p.setPen(rulePen);
            const QRectF r = dev(it.rect);
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            break;
        }
        case LayoutItem::Kind::Text: {
            if (it.style != current) {
                p.setFont(fonts[it.style]);
                current = it.style;
            }
            p.setPen(Qt::black);
            QString text = it.text;
            text.replace(pagesMark(), pages);
            p.drawText(dev(it.rect), int(it.align | Qt::AlignVCenter | Qt::TextSingleLine), text);
            break;
        }
        }
    }
}

int paintReport(const ReportContent &content, QPagedPaintDevice *device)
{
    const QPageLayout pl = device->pageLayout();
    const QRectF printable = pl.paintRect(QPageLayout::Point);
    const ReportLayoutResult layout = layoutReport(content, printable.size());
    QPainter p;
    if (!p.begin(device))
        return -1;
    p.setRenderHint(QPainter::TextAntialiasing);
    const double dpi = device->logicalDpiX();
    for (int i = 0; i < layout.pages.size(); ++i) {
        if (i > 0)
            device->newPage();
        paintPage(p, layout, i, dpi);
    }
    p.end();
    return layout.pages.size();
}

QPageLayout templatePageLayout(const ReportTemplate &t)
{
    return QPageLayout(t.pageSize, t.orientation, t.margins, QPageLayout::Point);
}

} // namespace dk::report
