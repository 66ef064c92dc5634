#include "WhenModal.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace dk::test {

void whenModal(const std::function<void(QWidget *)> &drive, const char *className, int attempts, QObject *scope)
{
    if (!scope)
        scope = qApp;
    QTimer::singleShot(10, scope, [drive, className, attempts, scope] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg || !dlg->inherits(className)) {
            if (attempts > 0)
                whenModal(drive, className, attempts - 1, scope);
            else
                ADD_FAILURE() << "no dialog came up";
            return;
        }
        // A user types once the dialog is up and holds the keys: on a busy
        // machine its window can be shown a moment before it is active.
        const QWidget *focus = QApplication::focusWidget();
        if ((!focus || (focus != dlg && !dlg->isAncestorOf(focus))) && attempts > 0) {
            whenModal(drive, className, attempts - 1, scope);
            return;
        }
        QPointer<QWidget> guard(dlg);
        drive(dlg);
        QTimer::singleShot(3000, scope, [guard] {
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                guard->close();
            }
        });
    });
}

} // namespace dk::test
