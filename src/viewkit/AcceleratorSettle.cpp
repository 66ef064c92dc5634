/*
 * Holds back the accelerator of a button that takes the focus until the focused box of its window
 * has settled. The filter watches the box's own focus and watches the whole application only while
 * the box has the focus. A Shortcut event for such a button then runs settle first, and the event
 * is eaten when settle returns false.
 */
#include "AcceleratorSettle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

namespace dk::viewkit {

namespace {

// Sees the application's accelerators while its box has the focus.
class AcceleratorSettle : public QObject {
public:
    AcceleratorSettle(QWidget *box, std::function<bool()> settle) : QObject(box), m_box(box), m_settle(std::move(settle))
    {
        box->installEventFilter(this);
        if (box->hasFocus())
            qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_box) {
            if (event->type() == QEvent::FocusIn)
                qApp->installEventFilter(this);
            else if (event->type() == QEvent::FocusOut)
                qApp->removeEventFilter(this);
            return false;
        }
        const auto *button = event->type() == QEvent::Shortcut ? qobject_cast<QAbstractButton *>(watched) : nullptr;
        // A button without ClickFocus in its policy would not take the focus on a click either, so
        // its accelerator passes untouched.
        return button && m_box->hasFocus() && (button->focusPolicy() & Qt::ClickFocus) && button->window() == m_box->window()
            && !m_settle();
    }

private:
    QWidget *m_box;
    std::function<bool()> m_settle;
};

} // namespace

void settleOnAccelerators(QWidget *box, std::function<bool()> settle)
{
    new AcceleratorSettle(box, std::move(settle));
}

} // namespace dk::viewkit
