/*
 * Helpers for the test children that drive the main window as a user would: lines on standard
 * output for the parent test to read, a wait until the splash is gone and the main window is
 * active, and views opened by clicking their list-bar items with the mouse.
 */
#include "ChildDriving.h"

#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/Splash.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <cstdio>

namespace dk::test {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Flushed at once, so the parent sees each line as it is said rather than when the buffer
    // fills.
    std::fflush(stdout);
}

void waitForMainWindow(shell::MainWindow &w)
{
    // The splash takes the activation while it is up.
    (void)QTest::qWaitFor([] { return !shell::currentSplash(); }, 30000);
    QApplication::setActiveWindow(&w);
    (void)QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 10000);
}

bool openFromListBar(shell::MainWindow &w, const QString &keys)
{
    // Keys are opened in turn, "A+B" giving A then B; the first key without an item stops the
    // rest.
    for (const QString &key : keys.split(QLatin1Char('+'))) {
        QListWidgetItem *item = w.listBar()->findItem(key);
        if (!item) {
            say(QStringLiteral("no list-bar item ") + key);
            return false;
        }
        QListWidget *list = item->listWidget();
        // The item's group is opened first so that its list is shown and visualItemRect gives a
        // point the click can reach.
        w.listBar()->setCurrentGroup(w.listBar()->indexOf(list));
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        (void)QTest::qWaitFor([&w, key] { return w.isOpen(key); }, 10000);
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 10000);
    }
    return true;
}

} // namespace dk::test
