// pdf FOLDER ticket|report FILE [LIMIT]: a station writes a PDF its user
// asked for under the name FILE:
//   ticket  Order Entry's job ticket of job 1003, saved with the PDF tool;
//   report  the Job Listings report printed to a file: Printer Setup
//           chooses the file, and Run prints without the preview.
// With LIMIT, from the moment the view is up until the PDF is done, the
// process may write no file beyond LIMIT bytes (as "prlimit --fsize" sets it
// on a running station; the signal of a write past it is caught at start).
// The report templates are put beside the database first, as the
// new-database tool puts them. Prints "armed" as the user clicks the first
// tool (the print's calls follow), then "told: " and each message the
// program showed, and "done".
#include "Scenarios.h"
#include "ViewKeys.h"

#include "database/ProgramState.h"
#include "jobs/JobEntryView.h"
#include "platform/Services.h"
#include "platform/report/TemplateInstall.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QTest>
#include <QToolBar>

#include <cstdio>
#include <sys/resource.h>

namespace dk::crashchild {

namespace {

// The user's answers: the file named in the save dialog (Yes when asked
// whether to replace a file there), and printing to that file chosen in the
// print dialog.
class PdfUser : public test::ScriptedPrompter {
public:
    explicit PdfUser(const QString &file) : m_file(file)
    {
        answerText(file);
        answer(Answer::Yes);
    }
    bool printDialog(QPrinter *printer, const HelpPlace &, QWidget *) override
    {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(m_file);
        return true;
    }

private:
    QString m_file;
};

// The button of a tool of the view's toolbar, clicked with the mouse.
bool clickTool(QWidget *view, const QString &name)
{
    auto *toolbar = view->findChild<viewkit::ToolbarLayout *>();
    QAction *tool = toolbar ? toolbar->tool(name) : nullptr;
    QWidget *button = nullptr;
    for (QToolBar *band : view->findChildren<QToolBar *>())
        if (QWidget *b = tool ? band->widgetForAction(tool) : nullptr; b && b->isVisible())
            button = b;
    if (!button) {
        std::fprintf(stderr, "crash_child: the tool %s is not in sight\n", qPrintable(name));
        return false;
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    return true;
}

struct FileSizeLimit {
    explicit FileSizeLimit(qint64 bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &was);
        if (bytes < 0)
            return;
        struct rlimit limit = was;
        limit.rlim_cur = rlim_t(bytes);
        set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (set)
            ::setrlimit(RLIMIT_FSIZE, &was);
    }
    struct rlimit was {};
    bool set = false;
};

int writePdf(const ChildArgs &a)
{
    const QString kind = a.args.value(0);
    const QString file = a.args.value(1);
    bool limited = false;
    const qint64 limit = a.args.value(2).toLongLong(&limited);
    if ((kind != QLatin1String("ticket") && kind != QLatin1String("report")) || file.isEmpty()) {
        std::fputs("crash_child: pdf FOLDER ticket|report FILE [LIMIT]\n", stderr);
        return 2;
    }
    Station station(a);
    if (!station.running())
        return 1;
    // The templates beside the database, as the new-database tool puts them.
    if (const Outcome installed = report::installReportTemplates(state().dataDir); !installed) {
        std::fprintf(stderr, "crash_child: %s\n", qPrintable(installed.message()));
        return 1;
    }
    PdfUser user(file);
    bool clicked = false;
    if (kind == QLatin1String("ticket")) {
        const auto view = std::make_unique<jobs::JobEntryView>();
        showView(view.get());
        view->afterHosted();
        pressKey(view.get(), Qt::Key_PageDown);
        pressKey(view.get(), Qt::Key_PageDown); // 00001003
        installPrompter(&user);
        armCrashPoints();
        const FileSizeLimit within(limited ? limit : -1);
        clicked = clickTool(view.get(), QStringLiteral("PDF"));
    } else {
        shell::MainWindow *window = station.mainWindow();
        window->show();
        QApplication::processEvents();
        window->host(QStringLiteral("WIPLIST"));
        QApplication::processEvents();
        viewkit::HostedView *view = window->openView(QStringLiteral("WIPLIST"));
        if (!view) {
            std::fputs("crash_child: the view WIPLIST did not open\n", stderr);
            return 1;
        }
        installPrompter(&user);
        armCrashPoints();
        const FileSizeLimit within(limited ? limit : -1);
        clicked = clickTool(view, QStringLiteral("SETUP")) && clickTool(view, QStringLiteral("PRINTER")) &&
                  clickTool(view, QStringLiteral("RUN"));
    }
    installPrompter(nullptr);
    if (!clicked)
        return 1;
    std::printf("told: %s\ndone\n", qPrintable(user.messages().join(QLatin1String("\ntold: "))));
    std::fflush(stdout);
    return 0;
}

} // namespace

DK_CRASH_SCENARIO("pdf", writePdf);

} // namespace dk::crashchild
