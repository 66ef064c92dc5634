// A report whose title runs to 20,000, 80,000, 320,000 and 3,500,000
// characters (a template may hold 4 MB), in words and as one unbroken run,
// laid out on a Letter page against its floor: the same title set with
// QTextLayout in the same font and line width, to the same number of lines
// (the third of the page a header text may take). The check is the number
// of lines of the title, which both must fill.
#include "SideBySide.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/ReportTemplate.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <benchmark/benchmark.h>

#include <cmath>

using namespace dk;
using namespace dk::report;

namespace {

const QByteArray kTemplate = R"({ "format": "dravick-report/1", "title": "",
    "page": { "size": "Letter", "orientation": "portrait", "margins": [40, 36, 40, 36] },
    "font": { "family": "DejaVu Sans", "size": 9.5 },
    "tables": [ { "alias": "Work", "table": "WORK" } ],
    "pageHeader": [ { "center": "{Title}", "style": "title" } ],
    "columns": [ { "field": "Work.NOTE", "heading": "Note", "width": 240 } ] })";

QString titleOf(int length, bool words)
{
    const QString unit = words ? QStringLiteral("Quarterly cost ") : QStringLiteral("QuarterlyCost");
    QString t;
    t.reserve(length + unit.size());
    while (t.size() < length)
        t += unit;
    t.truncate(length);
    return t;
}

struct Page {
    ReportContent content;
    QSizeF printable;
    StyleDef titleStyle;
};

Page pageWithTitle(const QString &title)
{
    Page p;
    p.content.tmpl = ReportTemplate::fromJson(kTemplate, QStringLiteral("Title.rpt"));
    p.content.title = title;
    p.content.data.fields = {FieldRef{QStringLiteral("Work"), QStringLiteral("NOTE")}};
    p.content.data.rows = {{QStringLiteral("One row")}};
    p.printable = templatePageLayout(p.content.tmpl).paintRect(QPageLayout::Point).size();
    p.titleStyle = p.content.tmpl.style(QStringLiteral("title"));
    return p;
}

// The program: the report laid out, and the title's lines on its page counted.
double programLines(const Page &p)
{
    const ReportLayout layout = layoutReport(p.content, p.printable);
    const QVector<StyleDef> &styles = layout.styles();
    int lines = 0;
    for (const LayoutItem &it : layout.pageItems(0))
        if (it.kind == LayoutItem::Kind::Text && styles[it.style].size == p.titleStyle.size && styles[it.style].bold)
            ++lines;
    return lines;
}

// The floor: QTextLayout over the same text, in the same font on a device of
// the layout's resolution, broken at spaces (or anywhere in a run too long
// for a line) to the page's width, for as many lines as a header text takes.
double floorLines(const Page &p)
{
    QImage device(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(47244);   // 1200 dpi
    device.setDotsPerMeterY(47244);
    const QFont font(reportFont(p.content.tmpl.fontFamily, p.titleStyle), &device);
    QTextLayout text(p.content.title, font, &device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text.setTextOption(option);
    const double perPoint = 1200.0 / 72.0;
    const QFontMetricsF fm(font, &device);
    const int most = std::max(1, int(p.printable.height() / 3 / (fm.lineSpacing() / perPoint)));
    int lines = 0;
    text.beginLayout();
    for (QTextLine line = text.createLine(); line.isValid() && lines < most; line = text.createLine()) {
        line.setLineWidth(p.printable.width() * perPoint);
        ++lines;
    }
    text.endLayout();
    return lines;
}

void BM_LongTitleLayout(benchmark::State &state)
{
    const bool words = state.range(1) == 0;
    const Page page = pageWithTitle(titleOf(int(state.range(0)), words));
    bench::runSideBySide(state, {[&] { return programLines(page); }, [&] { return floorLines(page); }, {}});
    state.counters["characters"] = double(state.range(0));
    state.SetLabel(words ? "words" : "one run");
}
BENCHMARK(BM_LongTitleLayout)
    ->ArgsProduct({{20000, 80000, 320000, 3500000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6);

} // namespace
