/*
 * Drives widgets through the events a user would make: key clicks, typed characters, mouse clicks
 * and wheel turns, sent through QTest or as events to the widget that would receive them. Most
 * helpers end with settle, so the slots and repaints those events set off have run before the test
 * checks anything. The key and text helpers look up QApplication's focus widget at the moment of
 * the call, so show, clickInto or activate must have put the focus in place first. typeOver and
 * typeInto are built from press and typeHere. pickInList and clickInto set the active window
 * themselves when the platform leaves it unset.
 */
#include "WidgetDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace dk::test {

// An invalid size, such as a default QSize, keeps the widget's own size. A window that is never
// exposed fails the assertion, and the function returns before it sets focus.
void WidgetDriver::show(QWidget *w, QSize size)
{
    if (size.isValid())
        w->resize(size);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // When no child holds the focus, the widget itself takes it, so key, press and typeHere have a
    // target afterwards.
    if (!w->focusWidget())
        w->setFocus();
    settle();
}

void WidgetDriver::key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods)
{
    // The focus widget is used only when it is w or lies inside w. Focus anywhere else, such as
    // another window, sends the key to w.
    QWidget *target = QApplication::focusWidget();
    if (!target || (target != w && !w->isAncestorOf(target)))
        target = w;
    QTest::keyClick(target, k, mods);
    settle();
}

void WidgetDriver::typeHere(const QString &text)
{
    // Settling first lets pending focus changes land before the focus widget is read.
    settle();
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    // Each character is its own key click, so a widget that reacts to each keystroke, such as a
    // type-ahead list, sees every one.
    for (const QChar c : text) {
        // A character no key of an ASCII keyboard makes (a digit of
        // another script) comes as the text of a key the layout does not name.
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    settle();
}

void WidgetDriver::press(Qt::Key k, Qt::KeyboardModifiers mods)
{
    settle();
    QWidget *target = QApplication::focusWidget();
    // With no focus anywhere, the assertion fails the test and returns before any key is sent.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, k, mods);
    settle();
}

void WidgetDriver::typeOver(const QString &text, bool enter)
{
    // Ctrl+A selects everything the focused box holds. Backspace then empties it, or the first
    // typed character replaces it. Enter comes last.
    press(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        press(Qt::Key_Backspace);
    else
        typeHere(text);
    if (enter)
        press(Qt::Key_Return);
}

void WidgetDriver::clickInto(QWidget *w)
{
    // QRect::center rounds down. For a 200x30 widget the click lands at (99,14). childAt finds the
    // deepest child there, and mapFrom turns the point into that child's coordinates.
    const QPoint middle = w->rect().center();
    QWidget *under = w->childAt(middle);
    if (!under)
        under = w;
    // A click in another window makes that window the active one first.
    if (QApplication::activeWindow() != w->window())
        activate(w->window());
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(w, middle));
    settle();
}

void WidgetDriver::typeInto(QWidget *box, const QString &text, bool enter)
{
    clickInto(box);
    typeOver(text, enter);
}

void WidgetDriver::click(QWidget *w, const QString &name)
{
    // findChild searches all descendants by object name. Either failed assertion names the button
    // and returns before clicking.
    auto *b = w->findChild<QAbstractButton *>(name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    ASSERT_TRUE(b->isEnabled()) << name.toStdString() << " is disabled";
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}

void WidgetDriver::clickTool(QWidget *view, QAction *tool)
{
    ASSERT_TRUE(tool) << "no such tool";
    QWidget *button = nullptr;
    // widgetForAction is null in a toolbar that lacks the action. Hidden buttons are skipped, and
    // the last visible one found is the one clicked.
    for (QToolBar *band : view->findChildren<QToolBar *>())
        if (QWidget *b = band->widgetForAction(tool); b && b->isVisible())
            button = b;
    ASSERT_TRUE(button) << "the tool " << tool->objectName().toStdString() << " is not in sight";
    QTest::mouseClick(button, Qt::LeftButton);
}

void WidgetDriver::pickInList(QComboBox *box, const QString &entry)
{
    // The point is 6 pixels in from the right edge at half the height. For a 150x24 box that is
    // (144,12).
    const QPoint arrow(box->width() - 6, box->height() / 2);
    QWidget *under = box->childAt(arrow);
    if (!under)
        under = box;
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(box, arrow));
    settle();
    QAbstractItemView *list = box->view();
    ASSERT_TRUE(list->isVisible()) << "the list did not open";
    // A user's click comes a moment after the list is up.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // findText matches the whole entry, case-sensitively, by default. The row becomes a model
    // index in the box's model column.
    const int row = box->findText(entry);
    ASSERT_GE(row, 0) << entry.toStdString() << " is not in the list";
    const QModelIndex index = list->model()->index(row, box->modelColumn());
    // Scrolling first keeps the entry's rectangle inside the viewport, so the click hits it.
    // Moving the pointer before clicking lets hover tracking mark the item.
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    settle();
    ASSERT_FALSE(list->isVisible()) << "the list stayed open";
    // The list was a window of its own: the box's window is the active one
    // again, as a window manager makes it (the offscreen platform does not).
    if (!QApplication::activeWindow())
        activate(box->window());
    settle();
}

void WidgetDriver::turnWheel(QWidget *w, int notches)
{
    const QPointF middle = QRectF(w->rect()).center();
    // Each notch is DefaultDeltasPerStep (120) of vertical angle delta, so -2 notches send -240.
    // sendEvent delivers the event at once to w itself, not to a child under the point.
    QWheelEvent wheel(middle, w->mapToGlobal(middle), QPoint(), QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    settle();
}

QString WidgetDriver::label(QWidget *w, const QString &name)
{
    // EXPECT rather than ASSERT lets the test go on after the failure with an empty text.
    auto *l = w->findChild<QLabel *>(name);
    EXPECT_NE(l, nullptr) << name.toStdString();
    return l ? l->text() : QString();
}

QLineEdit *WidgetDriver::box(QWidget *w, const QString &name)
{
    auto *b = w->findChild<QLineEdit *>(name);
    EXPECT_NE(b, nullptr) << name.toStdString();
    return b;
}

QLineEdit *WidgetDriver::shownBox(QWidget *w, const QString &name)
{
    // Visibility is checked only when the box exists, because box has already reported a missing
    // one.
    QLineEdit *b = box(w, name);
    if (b) {
        EXPECT_TRUE(b->isVisible()) << name.toStdString() << " is not shown";
    }
    return b;
}

void WidgetDriver::settle()
{
    // Handling one round of events can post more, such as queued signals or deferred updates.
    // Three rounds let a short chain of them finish.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void WidgetDriver::closeWindows()
{
    // A window with an owner (the date box's calendar, say) goes with it.
    QList<QPointer<QWidget>> windows;
    // Only windows without a parent are collected, and pop-ups owned by them are deleted along
    // with them. QPointer reads null once its window is gone, so deleting it again does nothing.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parent())
            windows << w;
    for (const auto &w : windows)
        delete w.data();
}

void activate(QWidget *w)
{
    // This sets the application's active window directly, without waiting for any window manager.
    QApplication::setActiveWindow(w);
}

} // namespace dk::test
