// Texts as the painter draws them on devices of every resolution: each
// where the layout placed it, as wide as the layout measured it, so that a
// right-aligned text ends at its edge and no text runs into its neighbour,
// on a preview's 96 dpi as on a printer's 1200.
#include "ReportTestSupport.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"

#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <cmath>

using namespace dk;
using namespace dk::report;

namespace {

struct DrawnText {
    QString text;
    QRectF box;   // in the device's pixels: from the pen position, as wide as the device set the text
};

// Records every text drawn, where it lands on the device.
class TextRecordingEngine : public QPaintEngine {
public:
    TextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &ti) override
    {
        const QRectF local(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent());
        drawn << DrawnText{ti.text(), painter()->combinedTransform().mapRect(local)};
    }
    Type type() const override { return User; }

    QList<DrawnText> drawn;
};

// A page of a given size in points at a resolution.
class RecordingPage : public QPaintDevice {
public:
    RecordingPage(const QSizeF &points, int dpi) : m_points(points), m_dpi(dpi) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    const QList<DrawnText> &drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return int(std::ceil(m_points.width() * m_dpi / 72));
        case PdmHeight: return int(std::ceil(m_points.height() * m_dpi / 72));
        case PdmWidthMM: return int(m_points.width() * 25.4 / 72);
        case PdmHeightMM: return int(m_points.height() * 25.4 / 72);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSizeF m_points;
    int m_dpi;
    mutable TextRecordingEngine m_engine;
};

FieldRef field(const char *name)
{
    return FieldRef{QStringLiteral("Work"), QString::fromLatin1(name)};
}

// A header line of three texts over a row of a wrapped description, a stock
// number and a right-aligned quantity: the job ticket's kind of page.
ReportContent ticketLikeContent()
{
    ReportContent c;
    c.tmpl = ReportTemplate::fromJson(R"({ "format": "dravick-report/1", "title": "Short Form Work Order",
        "page": { "size": "Letter", "orientation": "portrait", "margins": [40, 36, 40, 36] },
        "font": { "family": "DejaVu Sans", "size": 9.5 },
        "tables": [ { "alias": "Work", "table": "WORK" } ],
        "pageHeader": [
          { "left": "{Title}", "right": "Job 00001003", "style": "title" },
          { "left": "Account: CITYLIB", "center": "Phone: (217)555-0190", "right": "CSR: RP Rosa Perez" },
          { "left": "Estimated cost: $2,850.00", "right": "Estimated hours: 22:00", "style": "bold" } ],
        "columns": [
          { "field": "Work.NOTE", "heading": "Work to do", "width": 240, "wrap": true },
          { "field": "Work.CODE", "heading": "Stock #", "width": 48 },
          { "field": "Work.QTY", "heading": "Quantity", "width": 56, "format": "integer" } ] })",
                                     QStringLiteral("Ticket.rpt"));
    c.title = c.tmpl.title;
    c.printedAt = QDateTime(QDate(2026, 12, 13), QTime(12, 20));
    c.data.fields = {field("NOTE"), field("CODE"), field("QTY")};
    c.data.rows = {
        {QStringLiteral("Letterhead reprint for the new branch office with the updated logo colours (new stock)"),
         QStringLiteral("0205"), 1500},
        {QStringLiteral("Booklets, 24 pp, saddle stitched, wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww (new"),
         QStringLiteral("0901"), 12500},
    };
    return c;
}

TEST(PaintedText, EveryTextIsDrawnWhereTheLayoutPutItAndAsWideAsItMeasuredAtEveryResolution)
{
    const ReportContent content = ticketLikeContent();
    const QPageLayout page = templatePageLayout(content.tmpl);
    const QRectF printable = page.paintRect(QPageLayout::Point);
    const ReportLayout layout = layoutReport(content, printable.size());
    ASSERT_EQ(layout.pageCount(), 1);
    QList<LayoutItem> texts;
    for (const LayoutItem &it : layout.pageItems(0))
        if (it.kind == LayoutItem::Kind::Text)
            texts << it;
    ASSERT_GE(texts.size(), 12);

    // 72 and 96 dpi: a preview at 75% and 100%; 300 and 1200: printers and PDF files.
    for (const int dpi : {72, 96, 150, 300, 1200}) {
        SCOPED_TRACE(dpi);
        RecordingPage device(printable.size(), dpi);
        QPainter p(&device);
        paintPage(p, layout, 0, dpi);
        p.end();
        const QList<DrawnText> &drawn = device.drawn();
        ASSERT_EQ(drawn.size(), texts.size());
        const double k = dpi / 72.0 * layout.scale();
        const double tolerance = 0.05 * k + 0.1;   // a twentieth of a point
        for (int i = 0; i < texts.size(); ++i) {
            const LayoutItem &it = texts[i];
            const QRectF place(it.rect.x() * k, it.rect.y() * k, it.rect.width() * k, it.rect.height() * k);
            const QRectF box = drawn[i].box;
            SCOPED_TRACE(it.text.toStdString());
            EXPECT_EQ(drawn[i].text, it.text);
            EXPECT_NEAR(box.width(), it.textWidth * k, tolerance);
            EXPECT_GE(box.left(), place.left() - tolerance);
            EXPECT_LE(box.right(), place.right() + tolerance);
            if (it.align & Qt::AlignRight) {
                EXPECT_NEAR(box.right(), place.right(), tolerance);
            } else if (!(it.align & Qt::AlignHCenter)) {
                EXPECT_NEAR(box.left(), place.left(), tolerance);
            }
        }
        // Texts that share a line stay apart: the description and the stock number above all.
        for (int i = 0; i < drawn.size(); ++i)
            for (int j = i + 1; j < drawn.size(); ++j) {
                const QRectF &a = drawn[i].box, &b = drawn[j].box;
                if (std::abs(a.bottom() - b.bottom()) < 1) {
                    EXPECT_LE(std::min(a.right(), b.right()) - std::max(a.left(), b.left()), -k)
                        << drawn[i].text.toStdString() << " | " << drawn[j].text.toStdString();
                }
            }
    }
}

} // namespace
