#include "ProgramApplication.h"

#include "database/ErrorLog.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/MemoryRunOut.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FailureBox.h"

#include <QWidget>

namespace dk::shell {

namespace {
// Where the act ran, as the user knows it: the title of the view or dialog
// the event went to.
QString doingIn(QObject *receiver)
{
    for (QWidget *w = qobject_cast<QWidget *>(receiver); w; w = w->parentWidget())
        if (!w->windowTitle().isEmpty())
            return QStringLiteral("it worked in \"%1\"").arg(w->windowTitle());
    return QStringLiteral("it worked");
}

// Every event loop of the process, the threads' too, is Qt's own rather
// than GLib's: GLib ends the process when the system refuses it memory
// (its allocator calls g_error), where Qt's loop throws, which notify()
// tells as memory run out and goes on. Set before the application makes
// its loop.
int &withQtsOwnEventLoops(int &argc)
{
    qputenv("QT_NO_GLIB", "1");
    return argc;
}

void tell(const Error &e)
{
    writeErrorLog(state().errorLog, e.number(), e.description(), QStringLiteral("Dravick.Events"));
    viewkit::showFailure(e.description(), viewkit::FailureKind::Error, nullptr, programTitle(), Prompter::Icon::Critical);
}
} // namespace

ProgramApplication::ProgramApplication(int &argc, char **argv) : QApplication(withQtsOwnEventLoops(argc), argv) {}

bool ProgramApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const MemoryRunOut &e) {
        tell(e);
    } catch (const std::bad_alloc &) {
        tell(MemoryRunOut(doingIn(receiver)));
    }
    return true;
}

} // namespace dk::shell
