/*
 * Guards a set of widgets while they close. An application-wide filter eats focus and hide events
 * for them and for everything inside them, from construction to destruction, and the destructor
 * then deletes them. Guarded pointers let widgets that were deleted in the meantime be skipped.
 */
#include "ClosingWidgets.h"

#include <QApplication>
#include <QWidget>

namespace dk::viewkit {

ClosingWidgets::ClosingWidgets(const QList<QWidget *> &widgets, Deletion deletion) : m_deletion(deletion)
{
    for (QWidget *w : widgets)
        if (w)
            m_widgets << w;
    qApp->installEventFilter(this);
    // The focus is cleared after the filter is installed, so the FocusOut this sends is eaten too.
    if (QWidget *focus = QApplication::focusWidget(); isClosing(focus))
        focus->clearFocus();
}

ClosingWidgets::~ClosingWidgets()
{
    for (const QPointer<QWidget> &w : m_widgets) {
        if (!w)
            continue;
        // Every descendant's signals to the widget itself are cut first, so none can reach its
        // slots while it is being destroyed.
        for (QObject *child : w->findChildren<QObject *>())
            QObject::disconnect(child, nullptr, w, nullptr);
        if (m_deletion == Deletion::Now) {
            delete w.data();
        } else {
            w->hide();
            w->deleteLater();
        }
    }
    qApp->removeEventFilter(this);
}

bool ClosingWidgets::isClosing(const QObject *o) const
{
    const auto *w = o && o->isWidgetType() ? static_cast<const QWidget *>(o) : nullptr;
    if (!w)
        return false;
    for (const QPointer<QWidget> &closing : m_widgets)
        if (closing && (closing == w || closing->isAncestorOf(w)))
            return true;
    return false;
}

bool ClosingWidgets::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusAboutToChange:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::HideToParent:
        return isClosing(watched);
    default:
        return false;
    }
}

} // namespace dk::viewkit
