#include "WhenModal.h"
#include "Waits.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace dk::test {

namespace {

// How often a wait looks again.
constexpr int kLookEveryMs = 10;

using Deadline = std::chrono::steady_clock::time_point;

bool passed(Deadline deadline)
{
    return std::chrono::steady_clock::now() >= deadline;
}

// The dialog once it is closed, or the test failed and the dialog closed at
// the deadline.
void expectClosed(const QPointer<QWidget> &dialog, Deadline deadline, QObject *scope)
{
    QTimer::singleShot(kLookEveryMs * 5, scope, [dialog, deadline, scope] {
        if (!dialog || !dialog->isVisible())
            return;
        if (!passed(deadline)) {
            expectClosed(dialog, deadline, scope);
            return;
        }
        ADD_FAILURE() << "the dialog was left open";
        dialog->close();
    });
}

void driveWhenUp(const std::function<void(QWidget *)> &drive, const char *className, Deadline deadline, QObject *scope)
{
    QTimer::singleShot(kLookEveryMs, scope, [drive, className, deadline, scope] {
        QWidget *dlg = QApplication::activeModalWidget();
        const bool up = dlg && dlg->inherits(className);
        // A user types once the dialog is up and holds the keys: on a busy
        // machine its window can be shown a while before it is active. The
        // keys are in a box of it, or, in a dialog with no box to take them,
        // with the dialog's window.
        const QWidget *focus = QApplication::focusWidget();
        const bool hasKeys = up && (focus ? focus == dlg || dlg->isAncestorOf(focus) : QApplication::activeWindow() == dlg);
        if (!hasKeys) {
            if (!passed(deadline)) {
                driveWhenUp(drive, className, deadline, scope);
            } else if (!up) {
                ADD_FAILURE() << "no dialog " << className << " came up";
            } else {
                ADD_FAILURE() << "the dialog " << className << " came up but never took the keys";
                dlg->close();
            }
            return;
        }
        QPointer<QWidget> guard(dlg);
        drive(dlg);
        expectClosed(guard, deadlineFromNow(), scope);
    });
}

} // namespace

void whenModal(const std::function<void(QWidget *)> &drive, const char *className, QObject *scope)
{
    driveWhenUp(drive, className, deadlineFromNow(), scope ? scope : qApp);
}

void failWhenModal(QObject *scope)
{
    auto *watch = new QTimer(scope);
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        if (QWidget *dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog was shown";
            dialog->close();
        }
    });
    watch->start(kLookEveryMs * 5);
}

} // namespace dk::test
