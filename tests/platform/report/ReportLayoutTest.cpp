// The layout's rules, each shown by a small report read back from its PDF:
// no heading, value, total or line text is cut short; columns stand one em
// apart; a line can carry the column headings; a page that opens inside
// groups repeats their headers marked "(continued)".
#include "ReportTestSupport.h"

#include "platform/db/Database.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/TextMeasure.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

#include <functional>

using namespace dk;
using namespace dk::report;

namespace {

// One em at the reports' 8-point type is 8 points; the gap checks below allow kEm - 0.01 so that
// rounding in the PDF's positions does not fail a gap of exactly one em.
constexpr double kEm = 8;   // the type size of the reports below

// The fixture gives each test a WORK table. addRow is public so that the row lambdas of kRules,
// which are free functions taking a Layout, can fill it.
class Layout : public test::ReportTest {
public:
    void addRow(const QString &code, const QString &name, double qty = 0, const QString &note = {}, const QString &grp = {},
                const QString &sub = {})
    {
        // Values go in the table's field order: CODE, NAME, QTY, NOTE, GRP, SUB. The defaults
        // leave QTY at 0 and the texts empty.
        db().exec(QStringLiteral("INSERT INTO WORK VALUES (?, ?, ?, ?, ?, ?)"), {code, name, qty, note, grp, sub});
    }

protected:
    void SetUp() override
    {
        // The base SetUp runs first; the table is then made on the database that db() returns.
        ReportTest::SetUp();
        db().createTable({QStringLiteral("WORK"),
                          {db::FieldDef::text(QStringLiteral("CODE"), 10), db::FieldDef::text(QStringLiteral("NAME"), 80),
                           db::FieldDef::of(QStringLiteral("QTY"), db::FieldType::Double),
                           db::FieldDef::text(QStringLiteral("NOTE"), 255), db::FieldDef::text(QStringLiteral("GRP"), 10),
                           db::FieldDef::text(QStringLiteral("SUB"), 10)},
                          {}});
    }

    // Prints a template of the WORK table (the JSON after "tables") to a PDF.
    QString print(const QByteArray &rest)
    {
        // Each call writes Rule.rpt again and prints to the same rule.pdf, so a later print in one
        // test replaces the earlier one.
        QFile f(dataDir() + QStringLiteral("Rule.rpt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // `rest` is pasted after the "tables" member and the closing brace is added, so it must be
        // JSON members with no trailing comma. For example, `"columns": [ ... ]` gives `{
        // "format": ..., "tables": [ ... ], "columns": [ ... ]}`.
        f.write(R"({ "format": "dravick-report/1", "title": "Rules", "font": { "family": "DejaVu Sans", "size": 8 },
                     "tables": [ { "alias": "Work", "table": "WORK" } ], )" + rest + "}");
        // The file is closed before the report reads it, so its bytes are on disk.
        f.close();
        ReportControl report;
        report.setReportFileName(f.fileName());
        report.setDestination(ReportControl::Destination::File);
        report.setPrintFileName(pdf());
        report.setDataFile(0, dbPath());
        // An empty return means the report was made; any text is its error. A failed EXPECT still
        // lets the path be returned, so the caller's checks run and show what was printed.
        EXPECT_EQ(report.printReport(), QString());
        return pdf();
    }

    QString pdf() const { return path(QStringLiteral("rule.pdf")); }
};

// The word of a PDF that reads `text`, the first on its page from the top.
test::PdfWord word(const QList<test::PdfWord> &words, const QString &text, int page = 0)
{
    // The first word in the list's order with this page and exact text wins. A word split by the
    // layout, such as "Stock #", has to be looked up by one of its parts.
    for (const test::PdfWord &w : words)
        if (w.page == page && w.text == text)
            return w;
    // A missing word records a failure without stopping the test and gives an empty box, so the
    // checks that follow still run.
    ADD_FAILURE() << "no word \"" << text.toStdString() << "\" on page " << page + 1;
    return {};
}

QString allText(const QStringList &pages)
{
    // Pages are joined with a line break, so a line search through the result reaches every page
    // and never joins the last line of a page to the first of the next.
    return pages.join(QLatin1Char('\n'));
}

// rows fills WORK before the print, report is the JSON after "tables", and check gets each page's
// text and its positioned words; name labels the case.
struct LayoutRule {
    const char *name;
    std::function<void(Layout &)> rows;
    QByteArray report;
    std::function<void(const QStringList &pages, const QList<test::PdfWord> &words)> check;
};

// gtest prints a failing parameter with this, showing the rule's name instead of its bytes.
std::ostream &operator<<(std::ostream &os, const LayoutRule &r)
{
    return os << r.name;
}

class LayoutRules : public Layout, public ::testing::WithParamInterface<LayoutRule> {};

TEST_P(LayoutRules, Hold)
{
    // Each rule prints its own small report on the fixture's fresh WORK table.
    const LayoutRule &r = GetParam();
    r.rows(*this);
    const QString file = print(r.report);
    const QStringList pages = test::pdfPages(file);
    ASSERT_FALSE(pages.isEmpty());
    // U+2026 is the ellipsis character. Its absence anywhere in the text is the check shared by
    // every rule that nothing was cut short.
    EXPECT_FALSE(allText(pages).contains(QChar(0x2026))) << "cut short:\n" << allText(pages).toStdString();
    r.check(pages, test::pdfWords(file));
}

const LayoutRule kRules[] = {
    {"a heading wider than its column wraps at its spaces",
     [](Layout &t) { t.addRow(QStringLiteral("A1"), QStringLiteral("Alpha")); },
     R"("columns": [ { "field": "Work.CODE", "heading": "Qty So Far", "width": 30 },
                     { "field": "Work.NAME", "heading": "Name", "width": 510 } ])",
     [](const QStringList &, const QList<test::PdfWord> &words) {
         // "Qty So Far" cannot fit on one line in 30 points. "Far" stands below "Qty" (1 point of
         // tolerance), so the heading took more lines.
         const test::PdfWord qty = word(words, QStringLiteral("Qty")), far = word(words, QStringLiteral("Far"));
         EXPECT_GT(far.box.top(), qty.box.bottom() - 1) << "one heading in more lines";
         // Headings of fewer lines stand on the last line of the headings.
         EXPECT_NEAR(word(words, QStringLiteral("Name")).box.top(), far.box.top(), 0.5);
         // The data row starts below the last line of the headings.
         EXPECT_GT(word(words, QStringLiteral("A1")).box.top(), far.box.bottom());
     }},
    {"a heading word wider than its column widens the column",
     [](Layout &t) { t.addRow(QStringLiteral("A1"), QStringLiteral("Alpha")); },
     R"("columns": [ { "field": "Work.CODE", "heading": "Unattended", "width": 16 },
                     { "field": "Work.NAME", "heading": "Name", "width": 100 } ])",
     [](const QStringList &, const QList<test::PdfWord> &words) {
         // "Unattended" is wider than 16 points. The NAME column starts at least one em after the
         // widened heading's right edge.
         EXPECT_GE(word(words, QStringLiteral("Name")).box.left() - word(words, QStringLiteral("Unattended")).box.right(), kEm - 0.01);
         // The value moves with its heading: "Alpha" starts where "Name" does.
         EXPECT_NEAR(word(words, QStringLiteral("Alpha")).box.left(), word(words, QStringLiteral("Name")).box.left(), 0.01);
     }},
    {"a value wider than a column that does not wrap widens the column",
     [](Layout &t) { t.addRow(QStringLiteral("X1"), QStringLiteral("Shipping, Packing and delivery")); },
     R"("columns": [ { "field": "Work.NAME", "heading": "Location", "width": 40 },
                     { "field": "Work.CODE", "heading": "Code", "width": 40 } ])",
     [](const QStringList &pages, const QList<test::PdfWord> &words) {
         // The whole value stays on one line, with the next column's X1 after it.
         EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Shipping")), QStringLiteral("Shipping, Packing and delivery X1"));
         // X1 starts at least one em after the end of "delivery", so the 40-point column grew to
         // hold the value.
         EXPECT_GE(word(words, QStringLiteral("X1")).box.left() - word(words, QStringLiteral("delivery")).box.right(), kEm - 0.01);
     }},
    {"a value in a column that wraps goes onto more lines",
     [](Layout &t) {
         // The NOTE text is far wider than its 80-point column, which is marked "wrap".
         t.addRow(QStringLiteral("X1"), QString(), 0, QStringLiteral("Press check with the client, waiting for the second proof"));
     },
     R"("columns": [ { "field": "Work.NOTE", "heading": "Note", "width": 80, "wrap": true },
                     { "field": "Work.CODE", "heading": "Code", "width": 40 } ])",
     [](const QStringList &, const QList<test::PdfWord> &words) {
         // The last word sits on a lower line than the first.
         EXPECT_GT(word(words, QStringLiteral("proof")).box.top(), word(words, QStringLiteral("Press")).box.bottom() - 1);
         // Even wrapped, the note ends an em or more before the CODE column.
         EXPECT_LT(word(words, QStringLiteral("proof")).box.right(), word(words, QStringLiteral("X1")).box.left() - kEm + 0.01);
     }},
    {"a total wider than its column widens the column",
     [](Layout &t) {
         // Three rows of 987,654.32 add up to 2,962,962.96, printed as "$2,962,962.96", far wider
         // than the 30-point Amount column.
         for (int i = 0; i < 3; ++i)
             t.addRow(QStringLiteral("R%1").arg(i), QString(), 987654.32);
     },
     R"("columns": [ { "field": "Work.CODE", "heading": "Code", "width": 40 },
                     { "field": "Work.QTY", "heading": "Amount", "width": 30, "format": "currency", "total": "sum" },
                     { "field": "Work.NAME", "heading": "Name", "width": 40 } ],
        "reportFooter": [ { "left": "All", "style": "bold", "totals": true } ])",
     [](const QStringList &pages, const QList<test::PdfWord> &) {
         // The footer line holds the whole total. The NAME column is empty, so nothing follows the
         // total on that line.
         EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("All")), QStringLiteral("All $2,962,962.96"));
     }},
    {"a number and the text of the next column stand one em apart",
     [](Layout &t) { t.addRow(QStringLiteral("00001001"), QString(), 10); },
     R"("columns": [ { "field": "Work.QTY", "heading": "Late", "width": 20, "format": "integer" },
                     { "field": "Work.CODE", "heading": "Job #", "width": 40 } ])",
     [](const QStringList &, const QList<test::PdfWord> &words) {
         // The 20-point "Late" column holds a value "10" and a heading. The next column's value
         // and heading each start at least one em after them.
         EXPECT_GE(word(words, QStringLiteral("00001001")).box.left() - word(words, QStringLiteral("10")).box.right(), kEm - 0.01);
         EXPECT_GE(word(words, QStringLiteral("Job")).box.left() - word(words, QStringLiteral("Late")).box.right(), kEm - 0.01);
     }},
    {"left and right texts of a line that do not fit together wrap",
     [](Layout &t) { t.addRow(QStringLiteral("A1"), QStringLiteral("Alpha")); },
     R"("columns": [ { "field": "Work.CODE", "heading": "Code", "width": 40 } ],
        "pageHeader": [ { "left": "Summer reading booklet, twenty-four pages saddle stitched, with a cover of eighty pound gloss and a second colour on the inside pages",
                          "right": "Due on the last day of the month" } ])",
     [](const QStringList &, const QList<test::PdfWord> &words) {
         // "Due" marks where the right text stands.
         const test::PdfWord due = word(words, QStringLiteral("Due"));
         for (const test::PdfWord &w : words) {
             // Any word that overlaps Due's line vertically and starts left of it belongs to the
             // left text. It must end at least one em before Due.
             if (w.box.top() < due.box.bottom() && w.box.bottom() > due.box.top() && w.box.left() < due.box.left()) {
                 EXPECT_LE(w.box.right(), due.box.left() - kEm + 0.01) << w.text.toStdString() << " runs into the right text";
             }
         }
         // The long left text runs on below Due's line: "inside", late in it, stands lower.
         EXPECT_GT(word(words, QStringLiteral("inside")).box.top(), due.box.bottom() - 1);
     }},
    {"a report of no rows still prints its headings and footer",
     [](Layout &) {},
     R"("columns": [ { "field": "Work.CODE", "heading": "Code", "width": 40 },
                     { "field": "Work.QTY", "heading": "Amount", "width": 60, "format": "currency", "total": "sum" } ],
        "reportFooter": [ { "left": "{Count} rows", "totals": true } ])",
     [](const QStringList &pages, const QList<test::PdfWord> &) {
         // With no rows there is still exactly one page.
         EXPECT_EQ(pages.size(), 1);
         EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("Code")), QStringLiteral("Code Amount"));
         // {Count} gives 0 and the sum of no rows prints as $0.00.
         EXPECT_EQ(test::lineWith(pages[0], QStringLiteral("rows")), QStringLiteral("0 rows $0.00"));
     }},
    {"a line marked headings sets each heading over its column",
     [](Layout &t) { t.addRow(QStringLiteral("0901"), QStringLiteral("#10 ENVELOPE"), 5000); },
     R"("columnHeadings": false,
        "groups": [ { "field": "Work.CODE", "header": [ { "left": "To pick", "style": "bold" }, { "headings": true, "style": "bold" } ] } ],
        "columns": [ { "field": "Work.NAME", "heading": "Description", "width": 160 },
                     { "field": "Work.CODE", "heading": "Stock #", "width": 60 },
                     { "field": "Work.QTY", "heading": "Quantity", "width": 60, "format": "integer" } ])",
     [](const QStringList &, const QList<test::PdfWord> &words) {
         // With "columnHeadings" false, the headings come from the group header line marked
         // "headings". "Stock" starts where the CODE value 0901 starts.
         EXPECT_NEAR(word(words, QStringLiteral("Stock"), 0).box.left(), word(words, QStringLiteral("0901")).box.left(), 0.01);
         // The integer format prints 5000 as "5,000". The heading's right edge matches the value's
         // right edge in that column.
         EXPECT_NEAR(word(words, QStringLiteral("Quantity")).box.right(), word(words, QStringLiteral("5,000")).box.right(), 0.01);
         // The row stands below that headings line.
         EXPECT_GT(word(words, QStringLiteral("0901")).box.top(), word(words, QStringLiteral("Quantity")).box.bottom() - 1);
     }},
};

// A report's texts measure as wide as they are drawn: the sum of their
// characters' advances is the width the font gives the whole text.
TEST(TextMeasure, MeasuresATextAsTheFontDrawsIt)
{
    // Three styles, at sizes 7.5, 8 and 13.5.
    const QVector<StyleDef> styles{{7.5, false, false}, {8, true, false}, {13.5, true, true}};
    const TextMeasure measure(QStringLiteral("DejaVu Sans"), styles);
    QImage device(1, 1, QImage::Format_RGB32);
    // 47244 dots per metre is 1200 dpi. Widths from this device are in device pixels, so 1200 of
    // them make 72 points.
    device.setDotsPerMeterX(47244);   // 1200 dpi
    device.setDotsPerMeterY(47244);
    // Each style is checked against prose, a currency amount, accented letters and punctuation,
    // and Greek and Japanese text.
    for (int style = 0; style < styles.size(); ++style)
        for (const QString &text : {QStringLiteral("Open house flyers, office fittings"), QStringLiteral("$2,962,962.96"),
                                    QStringLiteral("O'Brien & Sons: Café Zürich"), QStringLiteral("Ωμέγα 東京")}) {
            const QFontMetricsF fm(reportFont(QStringLiteral("DejaVu Sans"), styles[style]), &device);
            // The font's advance is turned into points: 1200 pixels × 72 / 1200 = 72 points. The
            // measure must agree to within 0.01 point.
            EXPECT_NEAR(measure.width(style, text), fm.horizontalAdvance(text) * 72.0 / 1200.0, 0.01)
                << text.toStdString() << " in style " << style;
        }
}

// Each rule's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Report, LayoutRules, ::testing::ValuesIn(kRules), [](const auto &info) {
    QString name = QString::fromLatin1(info.param.name);
    // gtest names allow only letters, digits and underscores. Each run of anything else becomes
    // one underscore, so "a heading wider than its column wraps at its spaces" gives
    // "a_heading_wider_than_its_column_wraps_at_its_spaces".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return name.toStdString();
});

// Clients, their jobs and the jobs' lines over several pages: every page
// after the first opens with the client it continues (or a new one), and
// with the job it continues.
TEST_F(Layout, APageOpeningInsideGroupsRepeatsTheirHeadersContinued)
{
    // 3 clients × 3 jobs × 25 rows makes 225 rows, coded R001 to R225. The three-digit padding
    // makes the text sort on CODE match the rows' numeric order.
    int n = 0;
    for (const char *client : {"G1", "G2", "G3"})
        for (const char *job : {"J1", "J2", "J3"})
            for (int i = 0; i < 25; ++i)
                addRow(QStringLiteral("R%1").arg(++n, 3, 10, QLatin1Char('0')), QStringLiteral("Line"), 1, {}, QLatin1String(client),
                       QLatin1String(client) + QLatin1String(job));
    // The groups nest with the client (GRP) outside the job (SUB). SUB is the client followed by
    // the job, such as G2J3, so a job's name never repeats across clients.
    const QString file = print(R"("sort": [ "+{Work.CODE}" ],
        "groups": [ { "field": "Work.GRP", "header": [ { "left": "Client {Work.GRP}", "style": "bold" } ],
                      "footer": [ { "left": "Total for client {Work.GRP}", "totals": true } ] },
                    { "field": "Work.SUB", "header": [ { "left": "Job {Work.SUB}", "style": "bold", "rule": "below" } ],
                      "footer": [ { "left": "Total for job {Work.SUB}", "totals": true } ] } ],
        "columns": [ { "field": "Work.CODE", "heading": "Code", "width": 60 },
                     { "field": "Work.NAME", "heading": "Name", "width": 100 },
                     { "field": "Work.QTY", "heading": "Qty", "width": 40, "format": "integer", "total": "sum" } ],
        "pageHeader": [ { "center": "{Title}", "style": "title" } ],
        "pageFooter": [ { "right": "Page {Page} of {Pages}", "style": "small" } ])");
    const QStringList pages = test::pdfPages(file);
    // At least three pages give at least two page breaks to check.
    ASSERT_GE(pages.size(), 3);
    // A row line is "R", three digits and a space. Total and header lines do not match.
    static const QRegularExpression rowCode(QStringLiteral("^R(\\d{3}) "));
    auto rowsOf = [&](int page) {
        QList<int> out;
        for (const QString &line : pages[page].split(QLatin1Char('\n'))) {
            // simplified() collapses the PDF text's runs of spaces before the match.
            const QRegularExpressionMatch m = rowCode.match(line.simplified());
            if (m.hasMatch())
                out << m.captured(1).toInt();
        }
        return out;
    };
    // Rows go 75 to a client: row 76 gives (75)/75 + 1 = G2.
    auto clientOf = [](int row) { return QStringLiteral("G%1").arg((row - 1) / 75 + 1); };
    // Rows go 25 to a job within the client: row 100 gives 99 % 75 / 25 + 1 = J1 (G2J1), and row
    // 101 gives 100 % 75 / 25 + 1 = J2 (G2J2).
    auto jobOf = [&](int row) { return clientOf(row) + QStringLiteral("J%1").arg((row - 1) % 75 / 25 + 1); };
    for (int p = 1; p < pages.size(); ++p) {
        QStringList body;
        bool pastHeadings = false;
        for (const QString &line : pages[p].split(QLatin1Char('\n'))) {
            const QString l = line.simplified();
            if (pastHeadings && !l.isEmpty())
                body << l;
            // The flag is set after the test, so the column heading line itself, and the page
            // header above it, are kept out of the body.
            pastHeadings = pastHeadings || l == QLatin1String("Code Name Qty");
        }
        // Two body lines are needed for the client and job checks below.
        ASSERT_GE(body.size(), 2) << "page " << p + 1;
        const int last = rowsOf(p - 1).last(), first = rowsOf(p).first();
        // The page opens on the row after the previous page's last, so no row is lost or repeated
        // across a break.
        EXPECT_EQ(first, last + 1);
        if (clientOf(first) == clientOf(last)) {
            // A client that carries over is headed again, marked "(continued)".
            EXPECT_EQ(body[0], QStringLiteral("Client %1 (continued)").arg(clientOf(last))) << "page " << p + 1;
            // A job that carries over is marked "(continued)". A job that starts on this page gets
            // its plain header.
            EXPECT_EQ(body[1], jobOf(first) == jobOf(last) ? QStringLiteral("Job %1 (continued)").arg(jobOf(last))
                                                           : QStringLiteral("Job %1").arg(jobOf(first)))
                << "page " << p + 1;
        } else {
            // When the break falls between clients, the page may open with the new client's
            // header. It may also open with the old client continued, when that client's footer
            // lands on the new page.
            EXPECT_TRUE(body[0] == QStringLiteral("Client %1").arg(clientOf(first))
                        || body[0] == QStringLiteral("Client %1 (continued)").arg(clientOf(last)))
                << "page " << p + 1 << " opens on " << body[0].toStdString();
        }
        // {Page} of {Pages} needs the final page count on every page.
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
    }
    // Each group is headed once where it starts, and its totals stay whole.
    const QString all = allText(pages);
    // Only G2's opening header ends right after "G2". Its repeats go on with " (continued)" and do
    // not match.
    EXPECT_EQ(all.count(QRegularExpression(QStringLiteral("Client G2\\n"))), 1);
    // Each row's quantity is 1, so a client totals 75 and a job totals 25, even across page
    // breaks.
    EXPECT_EQ(test::lineWith(all, QStringLiteral("Total for client G2")), QStringLiteral("Total for client G2 75"));
    EXPECT_EQ(test::lineWith(all, QStringLiteral("Total for job G3J3")), QStringLiteral("Total for job G3J3 25"));
}

// A total is the sum of the rows printed above it: each row is rounded once
// as its column shows it (halves away from zero) and the rounded rows are
// added, money in whole cents. Added unrounded, these rows' totals would
// print a cent (or a whole) short or over.
TEST_F(Layout, TotalsAreTheSumsOfTheRowsAsPrinted)
{
    // In money, 0.125 rounds to 0.13, so three of them total 0.39 where the unrounded sum would
    // show 0.38. The rows 1.005 and 2.675 must show as 1.01 and 2.68 although their stored values
    // fall just below the half.
    const struct { const char *code, *grp; double qty; } rows[] = {
        {"R1", "G1", 0.125},  {"R2", "G1", 0.125},  {"R3", "G1", 0.125}, // 0.375 unrounded
        {"R4", "G2", 1.005},  {"R5", "G2", 2.675},                       // held as 1.00499..., 2.67499...
        {"R6", "G3", -0.125}, {"R7", "G3", -0.125},
        {"R8", "G4", 0.5},    {"R9", "G4", 0.5},    {"S1", "G4", 0.5},   // 1.5 unrounded
    };
    for (const auto &r : rows)
        addRow(QLatin1String(r.code), QStringLiteral("Line"), r.qty, {}, QLatin1String(r.grp));
    // The format is pasted into the template's JSON, and each call prints the report again.
    auto printAs = [&](const char *format) {
        return allText(test::pdfPages(print(QByteArray(R"("sort": [ "+{Work.CODE}" ],
            "groups": [ { "field": "Work.GRP", "footer": [ { "left": "Total for {Work.GRP}", "totals": true } ] } ],
            "columns": [ { "field": "Work.CODE", "heading": "Code", "width": 60 },
                         { "field": "Work.QTY", "heading": "Amount", "width": 60, "format": ")") + format + R"(", "total": "sum" } ],
            "reportFooter": [ { "left": "All", "totals": true } ])")));
    };
    // Expected totals: G2 1.01 + 2.68 = 3.69, G3 -0.26, G4 1.50, and All 0.39 + 3.69 - 0.26 + 1.50
    // = 5.32.
    const QString money = printAs("currency");
    const struct { const char *line, *printed; } moneyLines[] = {
        {"R1", "R1 $0.13"},           {"R4", "R4 $1.01"},           {"R5", "R5 $2.68"},           {"R6", "R6 -$0.13"},
        {"Total for G1", "Total for G1 $0.39"}, {"Total for G2", "Total for G2 $3.69"}, {"Total for G3", "Total for G3 -$0.26"},
        {"Total for G4", "Total for G4 $1.50"}, {"All", "All $5.32"},
    };
    for (const auto &l : moneyLines)
        EXPECT_EQ(test::lineWith(money, QLatin1String(l.line)), QLatin1String(l.printed));

    // Whole numbers the same way: 0.5 shows as 1, 0.125 as 0.
    const QString whole = printAs("integer");
    const struct { const char *line, *printed; } wholeLines[] = {
        {"R8", "R8 1"}, {"Total for G1", "Total for G1 0"}, {"Total for G4", "Total for G4 3"}, {"All", "All 7"},
    };
    for (const auto &l : wholeLines)
        EXPECT_EQ(test::lineWith(whole, QLatin1String(l.line)), QLatin1String(l.printed));
}

} // namespace
