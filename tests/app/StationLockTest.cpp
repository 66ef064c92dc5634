// A station keeps its lock on the shop's file whatever it shows. The
// engine keeps a read lock on the file for as long as the station has it
// open; another station that ends takes the file for the last one when it
// meets no such lock, folds the log in and removes it from under the
// first. So after every view that reads the shop's figures, driven as a
// user drives it (its report run with its tools, a job posted, jobs
// archived, the open views refreshed), a second process still meets the
// station's lock on the file.
#include "AnothersCloses.h"
#include "EngineLockHolder.h"
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "jobs/ArchiveJobsDialog.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/files/EngineFiles.h"
#include "platform/prompter/QtPrompter.h"
#include "platform/report/TemplateInstall.h"
#include "reports/cost/JobStatusReportDialog.h"
#include "reports/productivity/PivotLayout.h"
#include "viewkit/PrintScope.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileSystemModel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace dk;

namespace {

class StationLock;

// A view that reads the shop's figures, chosen in the list bar by its key
// (a view's or an action's), and what the user does there once it is up.
struct FiguresView {
    const char *name;
    const char *key;
    std::function<void(StationLock &, viewkit::HostedView *)> act;
};

class StationLock : public test::ProgramAtDefaultSize, public ::testing::WithParamInterface<FiguresView> {
protected:
    void SetUp() override
    {
        // Every access code a view or an action asks for is given.
        m_accessAnswers.assign(20, true);
        ProgramAtDefaultSize::SetUp();
        ASSERT_EQ(report::installReportTemplates(state().dataDir).message().toStdString(), "");
        // A print asks whether it is of the job (or employee) shown: it is.
        viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeSelected); });
    }
    void TearDown() override
    {
        viewkit::installPrintScopeAsker(nullptr);
        closePreviews();
        ProgramAtDefaultSize::TearDown();
    }

public:
    test::ScriptedPrompter &prompter() { return m_prompter; }

    // The station (this process) holds its locks on the shop's file and
    // on its log's index, as a second process sees them.
    void expectFileHeld(const QString &after)
    {
        const qint64 station = QCoreApplication::applicationPid();
        EXPECT_EQ(test::engineLockHolder(state().dbPath), station)
            << "after " << after.toStdString() << ", the station holds no lock on " << state().dbPath.toStdString();
        EXPECT_EQ(test::logIndexLockHolder(state().dbPath), station)
            << "after " << after.toStdString() << ", the station holds no lock on the index of the log of " << state().dbPath.toStdString();
    }

    // The report of the view run as a user runs it: the Preview tool, then
    // Run; the report is shown.
    void runReport(viewkit::HostedView *view)
    {
        clickTool(view, QStringLiteral("PREVIEW"));
        clickTool(view, QStringLiteral("RUN"));
        settle();
        EXPECT_GT(closePreviews(), 0) << "no report was shown: " << m_prompter.messages().join('|').toStdString();
    }

    void clickTool(viewkit::HostedView *view, const QString &name)
    {
        ProgramTest::clickTool(view, name);
        settle();
        reactivate();
    }

    // The preview windows a report opened, closed as the user closes them;
    // how many there were.
    int closePreviews()
    {
        int closed = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *preview = qobject_cast<QPrintPreviewDialog *>(top); preview && preview->isVisible()) {
                preview->close();
                ++closed;
            }
        settle();
        reactivate();
        return closed;
    }
};

void PrintTo(const FiguresView &view, std::ostream *os)
{
    *os << view.name;
}

const auto runReport = [](StationLock &t, viewkit::HostedView *view) { t.runReport(view); };

const FiguresView kViews[] = {
    {"WipJobCostReport", "WIPDRAVICK", runReport},
    {"WipOverdue", "WIPDUE", runReport},
    {"ProductionAnalysis", "PRODANALYSIS", runReport},
    {"DepartmentalProduction", "DEPTPRODUCTION", runReport},
    {"JobCost", "DRAVICKSINGLE", runReport},
    {"IntegratedInvoices", "INTINV", runReport},
    {"Posting", "INTINV",
     [](StationLock &t, viewkit::HostedView *view) {
         // The job shown was posted before: it is posted again.
         t.prompter().answer(Prompter::Answer::Yes);
         t.clickTool(view, QStringLiteral("Post"));
         EXPECT_EQ(t.prompter().lastMessage().toStdString(), "Job successfully posted.");
         t.runReport(view);
     }},
    {"Activity", "ACTSINGLE", runReport},
    {"EmployeeProductionHours", "EMPLPROD", runReport},
    {"JobStatus", "JOBSTATUS",
     [](StationLock &t, viewkit::HostedView *view) {
         // Its Run asks which clients' jobs the report is of: all of them.
         test::whenModal(
             [](QWidget *w) {
                 auto *dialog = static_cast<cost::JobStatusReportDialog *>(w);
                 QTest::mouseClick(dialog->btnSelectClients[0], Qt::LeftButton);
                 QTest::mouseClick(dialog->btnRun, Qt::LeftButton);
             },
             "dk::cost::JobStatusReportDialog");
         t.runReport(view);
     }},
    {"JobListings", "WIPLIST", runReport},
    {"ShiftReport", "SHIFT", runReport},
    {"SummaryShiftReport", "SUMSHIFT", runReport},
    {"TimeClockReport", "TIMECLOCK", runReport},
    {"Pivot", "PIVOT",
     [](StationLock &t, viewkit::HostedView *view) {
         t.clickTool(view, QStringLiteral("REFRESH"));
         t.clickTool(view, QStringLiteral("PREVIEW"));
         EXPECT_GT(t.closePreviews(), 0) << "no pivot was shown: " << t.prompter().messages().join('|').toStdString();
     }},
};

TEST_P(StationLock, IsHeldAfterTheViewItsReportAndARefresh)
{
    const FiguresView &c = GetParam();
    expectFileHeld(QStringLiteral("the start"));
    viewkit::HostedView *view = choose(QString::fromLatin1(c.key));
    ASSERT_TRUE(view) << c.key;
    expectFileHeld(QStringLiteral("opening the view"));
    c.act(*this, view);
    expectFileHeld(QStringLiteral("its report"));
    // The open views re-read, as after the periodic refresh.
    w->refreshOpenViews();
    settle();
    expectFileHeld(QStringLiteral("a refresh of the open views"));
}

INSTANTIATE_TEST_SUITE_P(EveryViewOfTheFigures, StationLock, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<FiguresView> &info) { return std::string(info.param.name); });

// Archiving runs from a dialog of its own: every job of the first client
// ticked and archived, with the report views that read the jobs open.
TEST_F(StationLock, IsHeldAfterJobsAreArchivedWithTheWipViewsOpen)
{
    for (const char *key : {"WIPDRAVICK", "WIPDUE"})
        ASSERT_TRUE(choose(QString::fromLatin1(key))) << key;
    expectFileHeld(QStringLiteral("opening the WIP views"));
    const auto archived = [] { return state().db->scalar(QStringLiteral("SELECT COUNT(*) FROM JOBARCH")).toInt(); };
    test::whenModal(
        [](QWidget *w) {
            auto *dialog = static_cast<jobs::ArchiveJobsDialog *>(w);
            QTest::mouseClick(dialog->btnAction[2], Qt::LeftButton); // Select All
            QTest::mouseClick(dialog->btnAction[0], Qt::LeftButton); // Archive
            QTest::mouseClick(dialog->btnAction[1], Qt::LeftButton); // Close
        },
        "dk::jobs::ArchiveJobsDialog");
    clickListItem(w, QStringLiteral("ARCHIVEJOBS"));
    settle();
    reactivate();
    EXPECT_GT(archived(), 0) << "no job was archived: " << m_prompter.messages().join('|').toStdString();
    expectFileHeld(QStringLiteral("archiving"));
    w->refreshOpenViews();
    settle();
    expectFileHeld(QStringLiteral("a refresh of the open views"));
}

// A file dialog of the program lists the data folder (the pivot's Open,
// the data folder typed and Enter, as a user looks for a layout kept
// there): the station keeps its locks while the dialog shows the files,
// the database's log and the log's index among them, and after.
TEST_F(StationLock, IsHeldWhileAFileDialogListsTheDataFolder)
{
    viewkit::HostedView *view = choose(QStringLiteral("PIVOT"));
    ASSERT_TRUE(view);
    const QString layout = state().dataDir + QStringLiteral("mylayout.cub");
    ASSERT_TRUE(productivity::PivotLayout::standard().save(layout).ok());
    QtPrompter dialogs;
    installPrompter(&dialogs);
    bool listed = false;
    test::whenModal(
        [&](QWidget *dialog) {
            test::WidgetDriver::typeOver(state().dataDir, true);
            // The files of the folder listed with their kinds (the layout
            // among them, the log's index with it).
            auto *files = dialog->findChild<QFileSystemModel *>();
            ASSERT_TRUE(files);
            listed = QTest::qWaitFor([&] { return !files->data(files->index(layout, 2)).toString().isEmpty(); }, 10000);
            settle();
            expectFileHeld(QStringLiteral("the files were listed"));
            static_cast<QDialog *>(dialog)->reject();
        },
        "QFileDialog");
    clickTool(view, QStringLiteral("OPEN"));
    installPrompter(&m_prompter);
    EXPECT_TRUE(listed) << "the dialog listed no layout";
    expectFileHeld(QStringLiteral("the dialog"));
}

// The print dialog's own file browser (Qt's, which tells the kinds of the
// files it lists by reading them) lists the data folder, as a user looks
// for where to print a report to a file: Printer Setup, the "..." beside
// the file's name, the data folder typed and Enter. The station keeps its
// locks on the shop's file and on its log's index while the files are
// listed and after: what the browser opened of the engine's files is kept
// open until the engine lets go of them.
TEST_F(StationLock, IsHeldAfterThePrintDialogsFileBrowserListsTheDataFolder)
{
    viewkit::HostedView *view = choose(QStringLiteral("DEPTPRODUCTION"));
    ASSERT_TRUE(view);
    QtPrompter dialogs;
    installPrompter(&dialogs);
    // Qt's browser, not the program, opens them: counted, not failed.
    QStringList kept;
    const files::KeptCloseHandler watching = files::onCloseKeptForEngine([&kept](const files::KeptClose &close) { kept << close.file; });
    bool listed = false;
    test::whenModal(
        [&](QWidget *print) {
            QAbstractButton *browse = print->findChild<QAbstractButton *>(QStringLiteral("fileBrowser"));
            ASSERT_TRUE(browse && browse->isEnabled()) << "the print dialog offers no browse for a file";
            test::whenModal(
                [&](QWidget *browser) {
                    test::WidgetDriver::typeOver(state().dataDir, true);
                    auto *files = browser->findChild<QFileSystemModel *>();
                    ASSERT_TRUE(files);
                    const QString index = state().dbPath + QStringLiteral("-shm");
                    listed = QTest::qWaitFor([&] { return !files->data(files->index(index, 2)).toString().isEmpty(); }, 10000);
                    settle();
                    expectFileHeld(QStringLiteral("the file browser listed the data folder"));
                    static_cast<QDialog *>(browser)->reject();
                },
                "QFileDialog", print);
            QTest::mouseClick(browse, Qt::LeftButton);
            settle();
            static_cast<QDialog *>(print)->reject();
        },
        "QPrintDialog");
    clickTool(view, QStringLiteral("SETUP"));
    files::onCloseKeptForEngine(watching);
    installPrompter(&m_prompter);
    EXPECT_TRUE(listed) << "the file browser told no kind of the log's index";
    EXPECT_TRUE(kept.contains(state().dbPath + QStringLiteral("-shm"))) << "the browser read: " << kept.join(' ').toStdString();
    expectFileHeld(QStringLiteral("the print dialog's browse of the data folder"));
}

// Thousands of opens and closes of another's in one session (a library
// reading the data folder over and over, the print dialog's file browser
// shown there day long) of the shop's file, its log and the log's index,
// under the soft limit of open files a desktop session gives (1,024): the
// station keeps its locks, and answers: a view's report runs (a report
// database of its own beside the file, with its log and index) and the
// open views re-read.
TEST_F(StationLock, IsHeldAndAnswersAfterThousandsOfClosesOfAnothersUnderASoftLimitOf1024)
{
    viewkit::HostedView *view = choose(QStringLiteral("DEPTPRODUCTION"));
    ASSERT_TRUE(view);
    const test::AnothersLongSession session(state().dbPath);
    if (!session.skipped.empty())
        GTEST_SKIP() << session.skipped;
    ASSERT_EQ(session.failed, "");
    EXPECT_EQ(session.told, test::AnothersLongSession::kCloses);
    expectFileHeld(QStringLiteral("thousands of closes of another's"));
    runReport(view);
    w->refreshOpenViews();
    settle();
    expectFileHeld(QStringLiteral("the view's report and a refresh"));
}

} // namespace
