/*
 * Points a DosLoader at the DOS folder and routes its step events to the main window's status line
 * and progress bar. MainWindowBusy disables the window and stops the refresh timer for its
 * lifetime, then undoes both in reverse order.
 */
#include "MainWindowProgress.h"

#include "database/ProgramState.h"
#include "dos/load/DosLoader.h"
#include "viewkit/Shell.h"

#include <QWidget>

namespace dk::dosimport {

void setUpComponent(DosLoader &c, const QString &dosDir)
{
    c.DosDir = dosDir;
    c.ShowProgress = true;
}

void setUpForMainWindow(DosLoader &c)
{
    setUpComponent(c, state().dosDir);
    c.onStepStart = [](int min, int max, const QString &message) {
        if (viewkit::Shell *sh = viewkit::shell()) {
            sh->setProgressMin(min);
            sh->setProgressMax(max);
            sh->setStatus(message);
        }
    };
    c.onStepProgress = [](int value) {
        // A value of 0 is not passed on, so the bar keeps its last value.
        if (viewkit::Shell *sh = viewkit::shell(); sh && value != 0)
            sh->setProgress(value);
    };
    // After each step, the bar and the status text are emptied.
    c.onStepEnd = clearMainWindowProgress;
}

void clearMainWindowProgress()
{
    if (viewkit::Shell *s = viewkit::shell()) {
        s->setProgress(0);
        s->setStatus(QString());
    }
}

MainWindowBusy::MainWindowBusy()
{
    if (viewkit::Shell *s = viewkit::shell()) {
        if (QWidget *w = s->mainWindow())
            w->setEnabled(false);
        s->setRefreshTimerEnabled(false);
    }
}

MainWindowBusy::~MainWindowBusy()
{
    if (viewkit::Shell *s = viewkit::shell()) {
        s->setRefreshTimerEnabled(true);
        if (QWidget *w = s->mainWindow())
            w->setEnabled(true);
    }
}

} // namespace dk::dosimport
