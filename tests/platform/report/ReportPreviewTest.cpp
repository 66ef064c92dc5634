// The preview window: opened over the main window without blocking, with
// the report's pages; printer set-up through the prompter.
#include "JobLogTable.h"
#include "ReportTestSupport.h"

#include "platform/report/ReportRun.h"

#include <QAction>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

using namespace dk;
using namespace dk::report;

namespace {

// Fixture for the preview tests: each test gets 120 job-log rows and a main window to place the
// preview over, and m_report keeps the preview window from open() until TearDown.
class Preview : public test::ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // 120 rows fill at least three landscape pages, which the page-count checks below rely on.
        test::fillJobLog(db(), 120);
        m_main.setWindowTitle(QStringLiteral("Halvorsten Tamberlund - Dravick"));
    }
    void TearDown() override
    {
        // Any preview a test left open is closed, and events are processed so it is gone before
        // the base fixture's teardown runs.
        if (QPrintPreviewDialog *w = m_report.previewWindow())
            w->close();
        QApplication::processEvents();
        ReportTest::TearDown();
    }

    // Runs the job listing with preview on, over m_main, and returns the window the run left in
    // m_report. An error from the run fails the test, but the window pointer is still returned and
    // may be null, so callers assert it.
    QPrintPreviewDialog *open()
    {
        ReportRun run;
        setUpJobListing(run, true);
        run.formulas = {{QStringLiteral("Criteria"), QStringLiteral("For All Jobs, All Clients.  Sorted by Job #.")}};
        run.mainWindow = &m_main;
        EXPECT_EQ(runReport(m_report, run).message(), QString());
        return m_report.previewWindow();
    }

    QWidget m_main;
    ReportControl m_report;
};

TEST_F(Preview, OpensOverTheMainWindowWithoutBlockingAndShowsThePages)
{
    m_main.setGeometry(100, 50, 600, 400);
    m_main.show();
    QPrintPreviewDialog *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Job Listing"));
    // The preview's frame starts at the main window's frame corner, and its client size equals the
    // main window's frame size.
    EXPECT_EQ(w->frameGeometry().topLeft(), m_main.frameGeometry().topLeft());
    EXPECT_EQ(w->size(), m_main.frameGeometry().size());
    EXPECT_EQ(w->parentWidget(), &m_main);
    EXPECT_GE(m_report.lastPageCount(), 3);   // 120 jobs on landscape pages
    EXPECT_EQ(previewPageCount(w), m_report.lastPageCount());
    // The three window buttons the report run switches on.
    for (const char *name : {"reportPrintAction", "reportPrinterSetupAction"}) {
        auto *a = w->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_TRUE(a->isVisible()) << name;
    }
    w->close();
    QApplication::processEvents();
    EXPECT_EQ(m_report.previewWindow(), nullptr);   // it deleted itself
}

TEST_F(Preview, MaximisedMainWindowGivesAMaximisedPreviewAndOffScreenLeftStartsAtZero)
{
    m_main.showMaximized();
    QPrintPreviewDialog *w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isMaximized());
    w->close();

    m_main.showNormal();
    // The frame starts 200 to the left of the screen. placementOver moves left to 0 but keeps the
    // frame's top and width, so a later preview opens at x 0 and is as wide as the main window's
    // frame.
    m_main.setGeometry(-200, 30, 700, 500);
    const WindowPlacement p = placementOver(&m_main);
    EXPECT_EQ(p.state, WindowState::Normal);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, m_main.frameGeometry().top());
    EXPECT_EQ(p.width, m_main.frameGeometry().width());
    w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->frameGeometry().left(), 0);
    EXPECT_EQ(w->width(), m_main.frameGeometry().width());
}

TEST_F(Preview, PrintingFromThePreviewAsksThroughThePrompter)
{
    QPrintPreviewDialog *w = open();
    ASSERT_NE(w, nullptr);
    const QString pdf = path(QStringLiteral("from-preview.pdf"));
    w->printer()->setOutputFileName(pdf);
    // The first answer refuses, so the print action must leave no PDF. The second accepts, and the
    // file then holds exactly the report's pages. Both questions are recorded, hence a count of 2.
    m_prompter.answerPrint(false);
    w->findChild<QAction *>(QStringLiteral("reportPrintAction"))->trigger();
    EXPECT_FALSE(QFile::exists(pdf));   // cancelled in the print dialog
    m_prompter.answerPrint(true);
    w->findChild<QAction *>(QStringLiteral("reportPrintAction"))->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(test::pdfPages(pdf).size(), m_report.lastPageCount());
    ASSERT_EQ(m_prompter.asked().size(), 2);
    EXPECT_EQ(m_prompter.asked()[0].kind, QStringLiteral("print"));
}

TEST_F(Preview, PrinterSetUpIsAskedThroughThePrompterAndKeptAcrossRuns)
{
    // printerSetup returns the prompter's answer, false on a refusal and true on an acceptance.
    // Each call asks once.
    m_prompter.answerPrint(false);
    EXPECT_FALSE(m_report.printerSetup());
    m_prompter.answerPrint(true);
    EXPECT_TRUE(m_report.printerSetup());
    EXPECT_EQ(m_prompter.asked().size(), 2);
    // A run after the set-up prints on the chosen printer (here a file).
    const QString pdf = path(QStringLiteral("after-setup.pdf"));
    m_report.printer()->setOutputFileName(pdf);
    ReportRun run;
    run.dataDir = dataDir();
    run.reportName = QStringLiteral("WIPList.rpt");
    // With preview off, the run prints on m_report's printer, which still has the output file set
    // above, so the pages go to that PDF.
    run.preview = false;
    run.dataFiles = {{0, dbPath()}};
    ASSERT_EQ(runReport(m_report, run).message(), QString());
    EXPECT_EQ(m_report.printer()->outputFileName(), pdf);
    EXPECT_GE(test::pdfPages(pdf).size(), 3);
}

} // namespace
