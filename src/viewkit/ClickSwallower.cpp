/*
 * Installs itself on the application to eat the rest of one click that goes to widgets, then
 * removes itself and deletes itself later.
 */
#include "ClickSwallower.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace dk::viewkit {

ClickSwallower::ClickSwallower() : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
    // The zero-delay timer fires once the event loop runs again; if no press has been eaten by
    // then, no click was under way.
    QTimer::singleShot(0, this, [this] {
        if (!m_pressEaten)
            finish();
    });
}

bool ClickSwallower::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_pressEaten) {
            finish();
            return false;
        }
        m_pressEaten = true;
        return true;
    case QEvent::MouseButtonRelease:
        finish();
        return true;
    default:
        return false;
    }
}

void ClickSwallower::finish()
{
    QCoreApplication::instance()->removeEventFilter(this);
    deleteLater();
}

} // namespace dk::viewkit
