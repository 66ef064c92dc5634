// Renders the main window with each list-bar view hosted in turn, with the
// sample shop loaded, at 626x480 and at 1400x900, so that the views can be
// looked at as a user sees them: app_render <folder> [KEY...] (every view
// of the list bar when no key is named).
#include "RegisterViews.h"
#include "RenderShop.h"

#include "database/ProgramState.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shell/HelpWindow.h"
#include "shell/ListBar.h"
#include "shell/ShellState.h"
#include "shell/MainWindow.h"
#include "shell/Splash.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>
#include <cstdio>

using namespace dk;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc > 1 ? 2 : argc, argv, QStringLiteral(DK_APP_DIR));
    app::registerViews(viewkit::ViewRegistry::instance());
    shell::MainWindow w(viewkit::ViewRegistry::instance());

    QStringList keys;
    for (int i = 2; i < argc; ++i)
        keys << QString::fromLocal8Bit(argv[i]).toUpper();
    if (keys.isEmpty())
        for (int g = 0; g < w.listBar()->groupCount(); ++g)
            for (const QString &k : w.listBar()->itemKeys(g))
                if (viewkit::ViewRegistry::instance().view(k))
                    keys << k;

    // The splash with its status line and progress bar showing.
    {
        shell::Splash splash;
        splash.statusLabel()->setText(QStringLiteral("Data Refreshed."));
        splash.statusLabel()->show();
        splash.progressBar()->setRange(0, 10);
        splash.progressBar()->setValue(6);
        splash.progressBar()->show();
        test::shoot(&splash, shop.out(QStringLiteral("splash.png")));
    }

    const QSize sizes[] = {QSize(626, 480), QSize(1400, 900)};
    test::shoot(&w, shop.out(QStringLiteral("home-626.png")), sizes[0]);
    for (const QString &key : keys) {
        QListWidgetItem *item = w.listBar()->findItem(key);
        if (item)
            w.listBar()->setCurrentGroup(w.listBar()->indexOf(item->listWidget()));
        w.host(key);
        for (const QSize size : sizes)
            test::shoot(&w, shop.out(QStringLiteral("%1-%2.png").arg(key.toLower()).arg(size.width())), size);
        // The work-in-process views once more with their date range row open on a range.
        if (auto *open = w.findChild<QToolButton *>(QStringLiteral("btnSel0")); open && open->isVisible()) {
            QTest::mouseClick(open, Qt::LeftButton);
            if (auto *range = w.findChild<QRadioButton *>(QStringLiteral("optDates1")); range && range->isVisible())
                QTest::mouseClick(range, Qt::LeftButton);
            for (const QSize size : sizes)
                test::shoot(&w, shop.out(QStringLiteral("%1-dates-%2.png").arg(key.toLower()).arg(size.width())), size);
            QTest::mouseClick(open, Qt::LeftButton);
        }
    }
    // The help window: at the small screen size, its own size and a large
    // one, on a page with a worked example, at its contents, and with a
    // search made.
    {
        shell::shellState().helpFile = QStringLiteral(DK_APP_DIR "help/index.html");
        shell::HelpWindow *help = shell::HelpWindow::showTopic(shell::shellState().helpFile, 27, QStringLiteral("DRAVICKSINGLE"));
        const QSize helpSizes[] = {sizes[0], help->size(), sizes[1]};
        for (const QSize size : helpSizes)
            test::shoot(help, shop.out(QStringLiteral("help-%1.png").arg(size.width())), size);
        help->showContents();
        for (const QSize size : helpSizes)
            test::shoot(help, shop.out(QStringLiteral("help-contents-%1.png").arg(size.width())), size);
        help->search(QStringLiteral("efficiency"));
        for (const QSize size : helpSizes)
            test::shoot(help, shop.out(QStringLiteral("help-search-%1.png").arg(size.width())), size);
        help->close();
    }
    for (const QString &m : shop.prompter().messages())
        std::printf("message: %s\n", qPrintable(m));
    return 0;
}
