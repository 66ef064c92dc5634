#include "ProgramFixture.h"

#include "RegisterViews.h"
#include "Waits.h"
#include "WidgetDriver.h"

#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/Splash.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/ViewRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QToolBar>

namespace dk::test {

void ProgramTest::SetUp()
{
    ShellTest::SetUp();
    app::registerViews(viewkit::ViewRegistry::instance());
    prepareProgramFolder();
    w = startMainWindow();
    ASSERT_TRUE(w);
    w->show();
}

void ProgramAtDefaultSize::SetUp()
{
    ProgramTest::SetUp();
    if (!::testing::Test::HasFatalFailure())
        showAtDefaultSize();
}

void ProgramTest::putToolbarLayouts()
{
    const QDir programFolder(QStringLiteral(DK_APP_DIR));
    for (const QString &f : programFolder.entryList({QStringLiteral("*.tb")}, QDir::Files))
        QFile::copy(programFolder.filePath(f), appDir() + f);
}

viewkit::HostedView *ProgramTest::host(const QString &key, QSize size)
{
    w->resize(size);
    if (QListWidgetItem *item = w->listBar()->findItem(key))
        w->listBar()->setCurrentGroup(w->listBar()->indexOf(item->listWidget()));
    w->host(key);
    settle();
    return w->openView(key);
}

void ProgramTest::showAtDefaultSize()
{
    w->resize(626, 480);
    QApplication::setActiveWindow(w);
    settle();
}

viewkit::HostedView *ProgramTest::choose(const QString &key)
{
    clickListItem(w, key);
    settle();
    // On a slow machine a passing window (the list bar's tool tip, shown
    // while a view is still being made) can take the activation for a
    // moment. The focus inside the window is what is checked.
    reactivate();
    viewkit::HostedView *view = w->openView(key);
    // A window that passed (shown and gone again while the view came up)
    // can take the activation with it a moment later, which on a desktop the
    // window manager gives back: a user's keys go to the program's window,
    // so the check waits for it to be active and to stay so across a
    // settle; the view's focus is what is checked after.
    test::waitUntil([this] {
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(w);
        settle();
        return QApplication::activeWindow() == w;
    });
    return view;
}

void ProgramTest::reactivate()
{
    if (!QApplication::activeWindow())
        QApplication::setActiveWindow(w);
    settle();
}

void ProgramTest::waitForTheSplashToGo()
{
    ASSERT_TRUE(test::waitUntil([] { return !shell::currentSplash(); })) << "the splash stayed up";
    reactivate();
}

void ProgramTest::nextPromptIsADialog()
{
    m_prompter.onNext([this] {
        QWidget dialog;
        dialog.setObjectName(QStringLiteral("standInDialog"));
        dialog.resize(200, 100);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        settle();
        dialog.hide();
        QApplication::setActiveWindow(w);
        settle();
    });
}

void ProgramTest::clickTool(QWidget *view, const QString &name)
{
    auto *toolbar = view->findChild<viewkit::ToolbarLayout *>();
    ASSERT_TRUE(toolbar);
    QAction *tool = toolbar->tool(name);
    ASSERT_TRUE(tool) << name.toStdString();
    WidgetDriver::clickTool(view, tool);
}

void ProgramTest::keyEmployeeAndJob(const QString &employee, const QString &job)
{
    WidgetDriver::typeHere(employee);
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::press(Qt::Key_Tab);
    WidgetDriver::typeHere(job);
    WidgetDriver::press(Qt::Key_Return);
}

void ProgramTest::keyEachWithEnter(std::initializer_list<const char *> texts)
{
    for (const char *keys : texts) {
        WidgetDriver::typeHere(QString::fromLatin1(keys));
        WidgetDriver::press(Qt::Key_Return);
    }
}

void ProgramTest::settle()
{
    QApplication::processEvents();
    QTest::qWait(30);
    QApplication::processEvents();
}

} // namespace dk::test
