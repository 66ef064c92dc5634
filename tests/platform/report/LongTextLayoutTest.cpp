// Word wrap of report texts: ordinary texts break where the plain greedy
// wrap breaks them, and a title of hundreds of thousands of characters (in
// words or in one run) fills a third of the page, ending in an ellipsis,
// with the report's rows below it on the same page.
#include "ReportTestSupport.h"

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TextMeasure.h"

using namespace dk;
using namespace dk::report;

namespace {

const QString kFamily = QStringLiteral("DejaVu Sans");
const QChar kEllipsis(0x2026);

// The plain greedy wrap, each word measured whole and a line as wide as its
// words and the spaces between them: words go on a line while they fit, a
// word wider than a line is cut into the longest pieces whose characters fit.
QStringList greedyWrap(const TextMeasure &m, int style, const QString &text, double w)
{
    if (!text.contains(QLatin1Char('\n')) && m.width(style, text) <= w)
        return {text};
    const double space = m.width(style, u" ");
    QStringList out;
    for (const QString &para : text.split(QLatin1Char('\n'))) {
        QString line;
        double lineWidth = 0;
        for (QString word : para.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && lineWidth + space + m.width(style, word) <= w) {
                line += QLatin1Char(' ') + word;
                lineWidth += space + m.width(style, word);
                continue;
            }
            if (!line.isEmpty())
                out << line;
            while (word.size() > 1 && m.width(style, word) > w) {
                int n = 1;
                double used = m.width(style, word.left(1));
                while (n < word.size() - 1 && used + m.width(style, word.mid(n, 1)) <= w)
                    used += m.width(style, word.mid(n++, 1));
                out << word.left(n);
                word = word.mid(n);
            }
            line = word;
            lineWidth = m.width(style, word);
        }
        out << line;
    }
    while (out.size() > 1 && out.last().isEmpty())
        out.removeLast();
    return out;
}

TEST(LongTextLayout, OrdinaryTextsBreakWhereTheGreedyWrapBreaksThem)
{
    const QVector<StyleDef> styles{{8, false, false}, {9.5, true, false}};
    const TextMeasure m(kFamily, styles);
    const QStringList texts{
        QStringLiteral("Summer reading booklet, 24 pp, saddle stitched"),
        QStringLiteral("Letterhead reprint for the new branch office with the updated logo colours (new stock)"),
        QStringLiteral("  two  spaces\tand a tab,\r\nthen a second paragraph\n\nand a third after an empty one\n"),
        QStringLiteral("O'Brien & Sons: Café Zürich, Ωμέγα 東京 and a very-long-hyphenated-word-that-goes-on-and-on"),
        QStringLiteral("Antidisestablishmentarianism-Pneumonoultramicroscopicsilicovolcanoconiosis"),
        QStringLiteral("x"),
        QString(),
        QStringLiteral("Job Cost Report for every client, every department and every operation of the year"),
    };
    for (const double w : {6.0, 30.0, 61.5, 120.0, 233.25, 532.0})
        for (int style = 0; style < styles.size(); ++style)
            for (const QString &text : texts) {
                SCOPED_TRACE(text.toStdString() + " at " + std::to_string(w));
                EXPECT_EQ(m.wrap(style, text, w), greedyWrap(m, style, text, w));
                // A limit the text stays within changes nothing.
                EXPECT_EQ(m.wrap(style, text, w, 1000), greedyWrap(m, style, text, w));
            }
}

TEST(LongTextLayout, ATextCutToItsLinesEndsInAnEllipsisWithinTheWidth)
{
    const TextMeasure m(kFamily, {{8, false, false}});
    const QString text = QStringLiteral("Quarterly cost of every job for every client ").repeated(20);
    const QStringList all = m.wrap(0, text, 100);
    ASSERT_GT(all.size(), 5);
    EXPECT_EQ(m.wrap(0, text, 100, int(all.size())), all);   // exactly as many lines: no cut
    const QStringList cut = m.wrap(0, text, 100, 3);
    ASSERT_EQ(cut.size(), 3);
    EXPECT_EQ(cut.mid(0, 2), all.mid(0, 2));
    EXPECT_TRUE(cut[2].endsWith(kEllipsis));
    EXPECT_TRUE(all[2].startsWith(cut[2].chopped(1).trimmed()));
    EXPECT_LE(m.width(0, cut[2]), 100);
}

struct LongTitle {
    const char *name;
    QString unit;   // the title is this, repeated
};

class LongTitleLayout : public ::testing::TestWithParam<LongTitle> {};

TEST_P(LongTitleLayout, FillsAThirdOfThePageAndEndsInAnEllipsis)
{
    const LongTitle &param = GetParam();
    ReportContent c;
    c.tmpl = ReportTemplate::fromJson(R"({ "format": "dravick-report/1", "title": "",
        "page": { "size": "Letter", "orientation": "portrait", "margins": [40, 36, 40, 36] },
        "font": { "family": "DejaVu Sans", "size": 9.5 },
        "tables": [ { "alias": "Work", "table": "WORK" } ],
        "pageHeader": [ { "center": "{Title}", "style": "title" } ],
        "columns": [ { "field": "Work.NOTE", "heading": "Note", "width": 240 } ] })",
                                      QStringLiteral("Title.rpt"));
    c.title = param.unit.repeated(400000 / param.unit.size());
    c.data.fields = {FieldRef{QStringLiteral("Work"), QStringLiteral("NOTE")}};
    c.data.rows = {{QStringLiteral("The first row")}, {QStringLiteral("The second row")}};
    const QSizeF printable = templatePageLayout(c.tmpl).paintRect(QPageLayout::Point).size();
    const ReportLayout layout = layoutReport(c, printable);
    ASSERT_EQ(layout.pageCount(), 1);

    const TextMeasure m(kFamily, layout.styles());
    int titleStyle = -1;   // the title's type: the report's 9.5 points and 6 more
    for (int i = 0; i < layout.styles().size(); ++i)
        if (layout.styles()[i].size == 15.5)
            titleStyle = i;
    ASSERT_GE(titleStyle, 0);
    QStringList title;
    QList<LayoutItem> rows;
    for (const LayoutItem &it : layout.pageItems(0)) {
        if (it.kind != LayoutItem::Kind::Text)
            continue;
        if (it.style == titleStyle) {
            title << it.text;
            EXPECT_LE(m.width(it.style, it.text), printable.width()) << it.text.toStdString();
        } else if (it.text.endsWith(QLatin1String(" row"))) {
            rows << it;
        }
    }
    // A third of the page in lines of the title's type.
    const int expected = int(printable.height() / 3 / m.lineHeight(titleStyle));
    EXPECT_EQ(title.size(), expected);
    ASSERT_FALSE(title.isEmpty());
    EXPECT_TRUE(title.last().endsWith(kEllipsis));
    // The lines are the title's beginning, in order.
    QString shown = title.join(param.unit.contains(QLatin1Char(' ')) ? QStringLiteral(" ") : QString());
    shown.chop(1);
    EXPECT_TRUE(c.title.startsWith(shown.trimmed()));
    EXPECT_GT(shown.size(), 500);
    // The rows follow on the same page.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_LT(rows.last().rect.bottom(), printable.height());
}

INSTANTIATE_TEST_SUITE_P(Report, LongTitleLayout,
                         ::testing::Values(LongTitle{"InWords", QStringLiteral("Quarterly cost ")},
                                           LongTitle{"InOneRun", QStringLiteral("QuarterlyCost")}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
