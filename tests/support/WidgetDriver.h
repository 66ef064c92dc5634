#pragma once

#include <QSize>
#include <QString>
#include <Qt>

#include <memory>
#include <utility>

class QAction;
class QComboBox;
class QLineEdit;
class QWidget;

namespace dk::test {

// Drives widgets as a user does: shows them, presses keys, types and clicks,
// and lets what follows run. A fixture takes it as a second base and names
// the size its views are shown at.
class WidgetDriver {
public:
    explicit WidgetDriver(QSize viewSize) : m_viewSize(viewSize) {}

    // Shows a widget as the user would see it, active and focused: at the
    // fixture's size, or at size (as it is when size is not valid).
    void show(QWidget *w) { show(w, m_viewSize); }
    static void show(QWidget *w, QSize size);
    // A key pressed where the focus is (the widget itself when the focus is elsewhere).
    static void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Text typed where the focus is.
    static void typeHere(const QString &text);
    // A key pressed where the focus is, which must be somewhere.
    static void press(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier);
    // Text typed where the focus is over all that the box there holds
    // (Ctrl+A first), then Enter when enter is set.
    static void typeOver(const QString &text, bool enter = false);
    // A click in the middle of the widget, given to the widget under the
    // pointer there (the line edit of a box, say), as a user clicks into a box.
    static void clickInto(QWidget *w);
    // A click into the box, then typeOver.
    static void typeInto(QWidget *box, const QString &text, bool enter = false);
    // A click on the named button, which must be there and enabled.
    static void click(QWidget *w, const QString &button);
    // A click on the button of one of the view's toolbar tools, which must
    // be in sight.
    static void clickTool(QWidget *view, QAction *tool);
    // The box's list opened with a click on its arrow, then the entry
    // clicked in it, a moment after the list is up, as a user picks it; the
    // box's window is the active one again.
    static void pickInList(QComboBox *box, const QString &entry);
    // The mouse wheel turned by notches (up when positive, down when
    // negative) with the pointer over the middle of the widget.
    static void turnWheel(QWidget *w, int notches);
    // The text of the named label ("" when there is none).
    static QString label(QWidget *w, const QString &name);
    // The named box (null, and a failure, when there is none).
    static QLineEdit *box(QWidget *w, const QString &name);
    // The named box, which should be shown.
    static QLineEdit *shownBox(QWidget *w, const QString &name);
    // Lets the events waiting run.
    static void settle();
    // Deletes every window left open, pop-ups with their owners.
    static void closeWindows();

private:
    QSize m_viewSize;
};

// Makes the widget the active window.
void activate(QWidget *w);

// A new widget made from args, shown at size and made the active window.
template <class W, class... Args>
std::unique_ptr<W> shownActive(QSize size, Args &&...args)
{
    auto w = std::make_unique<W>(std::forward<Args>(args)...);
    w->resize(size);
    w->show();
    activate(w.get());
    return w;
}

} // namespace dk::test
