#include "ProgramApplication.h"

#include "database/ErrorLog.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/MemoryRunOut.h"
#include "platform/launcher/GivenEnvironment.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/FailureBox.h"

#include <QThread>
#include <QTimer>
#include <QWidget>

#include <glib.h>

namespace dk::shell {

namespace {
// How often a loop of GLib's serves the program's events, and a loop of
// the program's that runs meanwhile serves GLib's, in milliseconds.
constexpr int kServeEveryMs = 10;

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
// its loop, for the program's sake only: the programs it starts do not get
// it (GivenEnvironment.h).
int &withQtsOwnEventLoops(int &argc)
{
    setForThisProgram("QT_NO_GLIB", "1");
    return argc;
}

void tell(const Error &e)
{
    writeErrorLog(state().errorLog, e.number(), e.description(), QStringLiteral("Dravick.Events"));
    viewkit::showFailure(e.description(), viewkit::FailureKind::Error, help::mainWindow(), nullptr, programTitle(), Prompter::Icon::Critical);
}

// Whether a loop of GLib's is serving the program's events now.
bool g_servedByGLib = false;

// Serves the program's events from a loop of GLib's on the main thread, as
// often as kServeEveryMs: one that a dialog of the desktop's toolkit runs
// (GTK's file chooser runs its own until it closes, on a GNOME desktop),
// in which the program's windows would not be painted nor its timers run.
// Meanwhile a loop of the program's own (a message a timer's step shows)
// serves GLib's in turn, so that the toolkit's dialog stays alive too.
// GLib's loop is never the program's: nothing else runs GLib's main
// context, so this runs only under a dialog of the toolkit's.
gboolean serveFromGLibsLoop(gpointer)
{
    auto *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread() || g_servedByGLib)
        return G_SOURCE_CONTINUE;
    g_servedByGLib = true;
    QTimer servingGLib;
    servingGLib.setInterval(kServeEveryMs);
    QObject::connect(&servingGLib, &QTimer::timeout, [] { g_main_context_iteration(nullptr, FALSE); });
    servingGLib.start();
    // Memory run out is told here, as notify() tells it, rather than
    // thrown through GLib's own code.
    try {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } catch (const MemoryRunOut &e) {
        tell(e);
    } catch (const std::bad_alloc &) {
        tell(MemoryRunOut(QStringLiteral("serving its windows under a dialog of the desktop's")));
    }
    g_servedByGLib = false;
    return G_SOURCE_CONTINUE;
}

void serveEventsInGLibsLoops()
{
    GSource *source = g_timeout_source_new(kServeEveryMs);
    g_source_set_callback(source, serveFromGLibsLoop, nullptr, nullptr);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}
} // namespace

ProgramApplication::ProgramApplication(int &argc, char **argv) : QApplication(withQtsOwnEventLoops(argc), argv)
{
    serveEventsInGLibsLoops();
}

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
