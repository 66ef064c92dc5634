/*
 * Drives a view as a keyboard user would. showView shows, activates and focuses it; pressKey,
 * typeInto and typeHere send keys and clicks to the focused widget and process events after each,
 * so the view reacts before the next key. saveInTurn opens a view in a running station, arms the
 * crash points and runs the requested saves in order, checking after each that the view is back in
 * Browse mode.
 */
#include "ViewKeys.h"

#include "viewkit/MaintenanceView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace dk::crashchild {

namespace {
void settle()
{
    QApplication::processEvents();
}

QWidget *focused(QWidget *view)
{
    QWidget *target = QApplication::focusWidget();
    // The focus widget only when it is the view or inside it; otherwise the view, so keys never go
    // to another window.
    return target && (target == view || view->isAncestorOf(target)) ? target : view;
}
} // namespace

void showView(QWidget *view)
{
    view->resize(626, 480);
    view->show();
    view->activateWindow();
    QApplication::setActiveWindow(view);
    (void)QTest::qWaitForWindowExposed(view);
    // Without a focused child the view itself takes the focus, so the first key has a target.
    if (!view->focusWidget())
        view->setFocus();
    settle();
}

void pressKey(QWidget *view, Qt::Key key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(focused(view), key, mods);
    settle();
}

void typeInto(QWidget *view, const QString &box, const QString &text)
{
    if (auto *b = view->findChild<QLineEdit *>(box)) {
        // Clicking the box's centre puts the focus there; when no box has that name, the keys go
        // wherever the focus already is.
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }
    // Ctrl+A selects what the box holds, so the typed text replaces it.
    pressKey(view, Qt::Key_A, Qt::ControlModifier);
    typeHere(text);
}

void typeHere(const QString &text)
{
    if (QWidget *target = QApplication::focusWidget())
        QTest::keyClicks(target, text);
    settle();
}

int saveInTurn(const ChildArgs &a, const std::function<std::unique_ptr<viewkit::MaintenanceView>()> &open, const QList<ViewSave> &saves,
               const std::function<void()> &beforeArm, const std::function<bool()> &afterSaves)
{
    bool counted = false;
    // The first argument limits the saves, e.g. "2" with three saves runs the first two; a count
    // that is not a number, is negative or exceeds the saves is refused before the station starts.
    const int n = a.args.isEmpty() ? int(saves.size()) : a.args.first().toInt(&counted);
    if (!a.args.isEmpty() && (!counted || n < 0 || n > saves.size())) {
        std::fprintf(stderr, "crash_child: no such count of saves: %s\n", qPrintable(a.args.first()));
        return 1;
    }
    Station station(a);
    if (!station.running())
        return 1;
    const std::unique_ptr<viewkit::MaintenanceView> view = open();
    showView(view.get());
    view->afterHosted();
    settle();
    if (beforeArm)
        beforeArm();
    // Armed only after the view is open and beforeArm has run, so the crash points count places
    // reached by the saves alone.
    armCrashPoints();
    for (int i = 0; i < n; ++i) {
        saves[i](view.get());
        // A save that leaves the view out of Browse mode was not made, and the scenario fails
        // there.
        if (view->mode() != viewkit::MaintenanceView::Mode::Browse) {
            std::fprintf(stderr, "crash_child: save %d was not made\n", i + 1);
            return 1;
        }
    }
    // A false from afterSaves fails the scenario; without afterSaves it succeeds.
    return afterSaves && !afterSaves() ? 1 : 0;
}

} // namespace dk::crashchild
