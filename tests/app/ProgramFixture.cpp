#include "ProgramFixture.h"

#include "RegisterViews.h"

#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTest>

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

void ProgramTest::settle()
{
    QApplication::processEvents();
    QTest::qWait(30);
    QApplication::processEvents();
}

} // namespace dk::test
