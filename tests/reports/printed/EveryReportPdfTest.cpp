// Every report of the program printed to PDF from the sample shop, as its
// view prints it, and read back as a manager reads the paper: no heading or
// value cut short with "…", every column headed, no two columns run
// together, and no page that opens inside a group without the group's header.
#include "PdfText.h"
#include "ReportShopTest.h"
#include "WidgetDriver.h"
#include "WipPanelClicks.h"

#include "database/ProgramState.h"
#include "jobs/JobTicket.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportRun.h"
#include "platform/report/ReportTemplate.h"
#include "reports/cost/WipSelectionPanel.h"
#include "reports/cost/JobCostView.h"
#include "reports/cost/JobActivityView.h"
#include "reports/cost/JobStatusView.h"
#include "reports/cost/JobStatusReportDialog.h"
#include "reports/cost/WipCostView.h"
#include "reports/cost/WipOverdueView.h"
#include "reports/cost/JobListingView.h"
#include "reports/productivity/EmployeeProductionView.h"
#include "reports/productivity/PivotView.h"
#include "reports/productivity/ProductionAnalysisView.h"
#include "reports/productivity/DepartmentProductionView.h"
#include "viewkit/DateRangeRow.h"
#include "reports/shift/ShiftDayView.h"
#include "reports/shift/SummaryShiftView.h"
#include "reports/shift/TimeClockView.h"
#include "shell/ShellActions.h"
#include "shop/DateRange.h"
#include "viewkit/PrintScope.h"

#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace dk;

namespace {

class EveryReport;

// One report: how a user prints it from its view (into `pdf`; the template
// the report was laid out from is returned), and what a group header line
// of it looks like (empty for a report without groups).
struct PrintedReport {
    const char *name;
    std::function<report::ReportTemplate(EveryReport &, const QString &pdf)> print;
    const char *groupHeader;
};

std::ostream &operator<<(std::ostream &os, const PrintedReport &r)
{
    return os << r.name;
}

class EveryReport : public test::ReportShopTest, public ::testing::WithParamInterface<PrintedReport> {
public:
    using ReportShopTest::dbPath;

    void SetUp() override
    {
        ReportShopTest::SetUp();
        viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeAll); });
    }

    // Prints a report view's report on the printer, which writes the PDF.
    static report::ReportTemplate printView(viewkit::ReportView &v, const QString &pdf)
    {
        v.reportControl().printer()->setOutputFileName(pdf);
        v.choosePrinter();
        v.runReport();
        return templateOf(v.reportControl());
    }

    // The template of the report printed last, read while its view is open
    // (a view may remove a template it wrote for one print when it closes).
    static report::ReportTemplate templateOf(const report::ReportControl &control)
    {
        return report::ReportTemplate::load(control.reportFileName());
    }

    // Every date and every job, open or closed, applied on a work-in-process panel.
    static void everyJob(cost::WipSelectionPanel *p) { test::applyEveryJob(p); }

    static void tickAll(QListWidget *list)
    {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    }
};

// --- reading the paper ----------------------------------------------------------

// The shape of the report font as pdftotext measures it, per em: the height
// of a word's box and the width of a word space, plain and bold.
struct FontShape {
    double height = 1;
    double space = 0.3, boldSpace = 0.3;
};

FontShape shapeOf(const QString &family)
{
    QFont plain(family);
    plain.setPixelSize(1000);
    plain.setHintingPreference(QFont::PreferNoHinting);
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetricsF fp(plain), fb(bold);
    return {(fp.ascent() + fp.descent()) / 1000.0, fp.horizontalAdvance(QLatin1Char(' ')) / 1000.0,
            fb.horizontalAdvance(QLatin1Char(' ')) / 1000.0};
}

// The layout sets columns (and the texts of one line) apart by at least 0.8
// of their type size; a word space is about a third of it. A gap between two
// words of a line that is neither one, two or three word spaces nor that wide
// is two texts run together ("10 00001001"); so is an overlap.
QStringList crowdedGaps(const QList<QList<test::PdfWord>> &lines, const FontShape &shape)
{
    constexpr double kColumnGap = 0.75, kSlack = 0.05;   // in em
    QStringList out;
    for (const QList<test::PdfWord> &line : lines)
        for (int i = 1; i < line.size(); ++i) {
            const test::PdfWord &a = line[i - 1], &b = line[i];
            const double em = qMax(a.box.height(), b.box.height()) / shape.height;
            const double gap = (b.box.left() - a.box.right()) / em;
            bool spacing = false;
            for (int n = 1; n <= 3; ++n)
                spacing = spacing || std::abs(gap - n * shape.space) < kSlack || std::abs(gap - n * shape.boldSpace) < kSlack;
            if (gap < kColumnGap && !spacing)
                out << QStringLiteral("page %1: \"%2\" | \"%3\" %4 em apart").arg(a.page + 1).arg(a.text, b.text).arg(gap, 0, 'f', 2);
        }
    return out;
}

QStringList words(const QString &text)
{
    return text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The heading words of a page: none of them is cut or broken across lines.
QStringList missingHeadingWords(const QString &page, const QStringList &headings)
{
    QStringList out;
    const QStringList onPage = words(page);
    for (const QString &h : headings)
        for (const QString &w : words(h))
            if (!onPage.contains(w))
                out << w;
    return out;
}

// The first line of a page's body: below the page header, past the lines
// of column headings (lines of nothing but heading words).
QString firstBodyLine(const QString &page, const QStringList &headings)
{
    QStringList headingWords;
    for (const QString &h : headings)
        headingWords << words(h);
    bool inHeadings = false;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        const QStringList w = words(line);
        if (w.isEmpty())
            continue;
        const bool headingLine = std::all_of(w.begin(), w.end(), [&](const QString &x) { return headingWords.contains(x); });
        if (headingLine)
            inHeadings = true;
        else if (inHeadings)
            return line.simplified();
    }
    return {};
}

TEST_P(EveryReport, ReadsWholeWithColumnsApartAndEveryPageInAGroupHeaded)
{
    const PrintedReport &r = GetParam();
    const QString pdf = path(QStringLiteral("report.pdf"));
    const report::ReportTemplate t = r.print(*this, pdf);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    ASSERT_TRUE(QFile::exists(pdf)) << "nothing printed";
    // DK_KEEP_REPORTS names a folder that keeps a copy of each report, to look at.
    if (const QString keep = qEnvironmentVariable("DK_KEEP_REPORTS"); !keep.isEmpty()) {
        const QString copy = keep + QLatin1Char('/') + QString::fromLatin1(r.name) + QStringLiteral(".pdf");
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
    const QStringList pages = test::pdfPages(pdf);
    ASSERT_FALSE(pages.isEmpty());
    QStringList headings;
    for (const report::ColumnDef &c : t.columns)
        headings << c.heading;

    for (int i = 0; i < pages.size(); ++i)
        for (const QString &line : pages[i].split(QLatin1Char('\n')))
            EXPECT_FALSE(line.contains(QChar(0x2026))) << "cut short on page " << i + 1 << ": " << line.simplified().toStdString();

    const QStringList missing = missingHeadingWords(pages[0], headings);
    EXPECT_TRUE(missing.isEmpty()) << "column headings not printed whole: " << missing.join(QStringLiteral(", ")).toStdString();

    const QStringList crowded = crowdedGaps(test::pdfLines(test::pdfWords(pdf)), shapeOf(t.fontFamily));
    EXPECT_TRUE(crowded.isEmpty()) << "columns run together:\n" << crowded.join(QLatin1Char('\n')).toStdString();

    if (*r.groupHeader) {
        const QRegularExpression header(QString::fromLatin1(r.groupHeader));
        for (int i = 1; i < pages.size(); ++i) {
            const QString first = firstBodyLine(pages[i], headings);
            EXPECT_TRUE(header.match(first).hasMatch()) << "page " << i + 1 << " opens on \"" << first.toStdString()
                                                        << "\", not on a group's header";
        }
    }
}

// A report printed from its view: the view opened at a size, made ready as
// a user does, and printed on the printer.
template <class View, class... Args>
std::function<report::ReportTemplate(EveryReport &, const QString &)> fromView(QSize size, std::function<void(View &)> ready,
                                                                               Args... args)
{
    return [=](EveryReport &, const QString &pdf) {
        auto v = test::shownActive<View>(size, args...);
        if (ready)
            ready(*v);
        return EveryReport::printView(*v, pdf);
    };
}

void selectDates(QWidget &v, shop::DatePreset preset)
{
    v.findChild<QComboBox *>(QStringLiteral("cmbDates"))->setCurrentIndex(int(preset));
}

const PrintedReport kReports[] = {
    {"job listing", fromView<cost::JobListingView>(QSize(1180, 560), {}), ""},
    {"overdue work in process",
     fromView<cost::WipOverdueView>(QSize(1200, 640), [](cost::WipOverdueView &v) { EveryReport::everyJob(v.selectionPanel()); }), ""},
    {"work in process cost, summary",
     fromView<cost::WipCostView>(QSize(1280, 700), [](cost::WipCostView &v) { EveryReport::everyJob(v.selectionPanel()); }),
     ""},
    {"work in process cost, detail",
     fromView<cost::WipCostView>(QSize(1280, 700),
                                   [](cost::WipCostView &v) {
                                       EveryReport::everyJob(v.selectionPanel());
                                       v.showDetails(true);
                                   }),
     R"(^Job \d{8}\b)"},
    {"job activity, all jobs", fromView<cost::JobActivityView>(QSize(900, 560), [](cost::JobActivityView &v) { v.afterHosted(); }),
     R"(^Job \d{8}\b)"},
    {"job cost, all jobs", fromView<cost::JobCostView>(QSize(900, 560), {}, false), R"(^Job \d{8}\b)"},
    {"job status location", fromView<cost::JobStatusView>(QSize(800, 520), {}), ""},
    {"job status by client",
     [](EveryReport &t, const QString &pdf) {
         report::ReportControl control;
         control.printer()->setOutputFileName(pdf);
         cost::JobStatusReportDialog dialog(*dk::state().db, false, &control);
         QTest::mouseClick(dialog.btnSelectClients[0], Qt::LeftButton);
         dialog.runReport();
         return EveryReport::templateOf(control);
     },
     R"(^[A-Z0-9]{2,10} \S)"},
    {"employee production hours",
     fromView<productivity::EmployeeProductionView>(QSize(900, 600),
                                         [](productivity::EmployeeProductionView &v) { selectDates(v, shop::DatePreset::All); }),
     R"(^Employee \d+\b)"},
    {"departmental production",
     fromView<productivity::DepartmentProductionView>(QSize(900, 600),
                                           [](productivity::DepartmentProductionView &v) { selectDates(v, shop::DatePreset::ThisMonth); }),
     R"(^\d{2} [A-Za-z &/,'-]+$)"},
    {"production analysis by employee",
     fromView<productivity::ProductionAnalysisView>(QSize(1200, 700),
                                             [](productivity::ProductionAnalysisView &v) {
                                                 EveryReport::tickAll(v.findChild<QListWidget *>(QStringLiteral("lstSel0")));
                                                 QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
                                             }),
     R"(^Employee \d+\b)"},
    {"production analysis by department",
     fromView<productivity::ProductionAnalysisView>(QSize(1200, 700),
                                             [](productivity::ProductionAnalysisView &v) {
                                                 QTest::mouseClick(v.findChild<QRadioButton *>(QStringLiteral("optType1")), Qt::LeftButton);
                                                 EveryReport::tickAll(v.findChild<QListWidget *>(QStringLiteral("lstSel1")));
                                                 QTest::mouseClick(v.findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
                                             }),
     R"(^Department \d+\b)"},
    {"job cost pivot",
     [](EveryReport &, const QString &pdf) {
         auto v = test::shownActive<productivity::PivotView>(QSize(1200, 700));
         v->reportControl().printer()->setOutputFileName(pdf);
         v->printPivot(false);
         return EveryReport::templateOf(v->reportControl());
     },
     ""},
    {"shift, every employee", fromView<shift::ShiftDayView>(QSize(900, 600), {}), R"(^Employee \d+\b)"},
    {"summary shift, every employee", fromView<shift::SummaryShiftView>(QSize(900, 600), {}), R"(^Employee \d+\b)"},
    {"time clock, every employee",
     fromView<shift::TimeClockView>(QSize(900, 600),
                                   [](shift::TimeClockView &v) {
                                       v.range()->presets()->setCurrentIndex(int(shop::DatePreset::All));
                                       emit v.range()->presets()->activated(int(shop::DatePreset::All));
                                   }),
     R"(^Employee \d+\b)"},
    {"job ticket",
     [](EveryReport &, const QString &pdf) {
         report::ReportControl control;
         const QString error = jobs::renderJobTicket(control, QStringLiteral("00001003"), jobs::TicketDestination::Pdf, pdf).message();
         EXPECT_EQ(error, QString());
         return EveryReport::templateOf(control);
     },
     ""},
    {"pick slip",
     [](EveryReport &t, const QString &pdf) {
         report::ReportControl control;
         control.printer()->setOutputFileName(pdf);
         report::ReportRun run = shell::pickSlipRun(t.dbPath(), QStringLiteral("00001003"));
         run.preview = false;
         EXPECT_EQ(report::runReport(control, run).message(), QString());
         return EveryReport::templateOf(control);
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(SampleShop, EveryReport, ::testing::ValuesIn(kReports), [](const auto &info) {
    QString name = QString::fromLatin1(info.param.name);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    return name.toStdString();
});

} // namespace
