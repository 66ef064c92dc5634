// chooser_child FILE: the program as it runs on a desktop, its dialogs the
// real ones: Order Entry chosen in the list bar (every access code given),
// F4 (the print set-up), and in the print dialog "..." beside the file to
// print to, which opens the file chooser of the desktop's toolkit (GTK's,
// under the gtk3 platform theme of a GNOME desktop). A timer of the
// program's asks the main window to repaint every 50 ms all along. Once
// the chooser has been open for 3 seconds it is cancelled, from the loop of
// GLib's that runs it, then the print dialog is. The child prints
//   chooser open
//   while the chooser was open: N timer steps, M paints of the main window
// then starts a program through the launcher, which writes its environment
// into FILE, and closes its window; "ended" once the program's end steps
// have all run. A dialog of Qt's own in place of the desktop's chooser, or
// any message, is said and cancelled.
#include "ChildDriving.h"
#include "ProgramRun.h"

#include "database/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/files/SystemCause.h"
#include "platform/launcher/Launcher.h"
#include "platform/prompter/QtPrompter.h"
#include "shell/AccessGuard.h"
#include "shell/MainWindow.h"
#include "shell/ProgramApplication.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <glib.h>

#include <cstdio>
#include <dlfcn.h>

using namespace dk;
using dk::test::say;

namespace {

// What the program's timer and the main window's painting did.
int g_steps = 0;
int g_paints = 0;

class PaintCount : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++g_paints;
        return false;
    }
};

// GTK's chooser, watched from the loop of GLib's that runs it.
struct Chooser {
    QElapsedTimer open;
    int stepsThen = 0;
    int paintsThen = 0;
    bool seen = false;
    bool done = false;
};

// A function of GTK's (or of GObject's, beneath it), in the libraries the
// platform theme loaded for itself alone.
template <typename F>
F gtk(const char *name)
{
    for (const char *library : {"libgtk-3.so.0", "libgobject-2.0.so.0"}) {
        void *loaded = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
        if (!loaded)
            continue;
        void *function = ::dlsym(loaded, name);
        ::dlclose(loaded);
        if (function)
            return reinterpret_cast<F>(function);
    }
    return nullptr;
}

gboolean watchChooser(gpointer data)
{
    auto *c = static_cast<Chooser *>(data);
    const auto toplevels = gtk<GList *(*)()>("gtk_window_list_toplevels");
    const auto chooserType = gtk<gsize (*)()>("gtk_file_chooser_dialog_get_type");
    const auto isA = gtk<gboolean (*)(void *, gsize)>("g_type_check_instance_is_a");
    const auto mapped = gtk<gboolean (*)(void *)>("gtk_widget_get_mapped");
    const auto respond = gtk<void (*)(void *, int)>("gtk_dialog_response");
    if (!toplevels || !chooserType || !isA || !mapped || !respond)
        return G_SOURCE_CONTINUE;
    GList *windows = toplevels();
    for (GList *w = windows; w; w = w->next) {
        if (!isA(w->data, chooserType()) || !mapped(w->data))
            continue;
        if (!c->seen) {
            c->seen = true;
            c->open.start();
            c->stepsThen = g_steps;
            c->paintsThen = g_paints;
            say(QStringLiteral("chooser open"));
        } else if (!c->done && c->open.elapsed() >= 3000) {
            c->done = true;
            say(QStringLiteral("while the chooser was open: %1 timer steps, %2 paints of the main window")
                    .arg(g_steps - c->stepsThen)
                    .arg(g_paints - c->paintsThen));
            constexpr int kCancel = -6; // GTK_RESPONSE_CANCEL
            respond(w->data, kCancel);
        }
    }
    g_list_free(windows);
    return G_SOURCE_CONTINUE;
}

// The dialogs as they come up in front: the print dialog's "..." once, then
// the print dialog cancelled; anything else said and cancelled.
void answerDialogs(bool *browsed)
{
    static bool answering = false;
    if (answering)
        return;
    answering = true;
    QWidget *front = QApplication::activeModalWidget();
    if (auto *print = qobject_cast<QPrintDialog *>(front)) {
        if (!*browsed) {
            *browsed = true;
            if (auto *printers = print->findChild<QComboBox *>(QStringLiteral("printers"))) {
                for (int i = 0; i < printers->count(); ++i)
                    if (printers->itemText(i).contains(QLatin1String("PDF")))
                        printers->setCurrentIndex(i);
            }
            auto *browse = print->findChild<QToolButton *>(QStringLiteral("fileBrowser"));
            if (browse && browse->isEnabled())
                browse->click(); // the chooser runs until it is cancelled
            else
                say(QStringLiteral("no \"...\" in the print dialog"));
        } else {
            print->reject();
        }
    } else if (auto *files = qobject_cast<QFileDialog *>(front); files && !files->testAttribute(Qt::WA_DontShowOnScreen)) {
        say(QStringLiteral("a file dialog of Qt's own, not the desktop's chooser"));
        files->reject();
    } else if (auto *box = qobject_cast<QMessageBox *>(front)) {
        say(QStringLiteral("asked: ") + box->text());
        box->reject();
    }
    answering = false;
}

void drive(shell::MainWindow &w, const QString &envFile)
{
    test::waitForMainWindow(w);
    if (!test::openFromListBar(w, QStringLiteral("ORDERS"))) {
        w.windowHandle()->close();
        return;
    }

    // The program's timer, and the main window's paints.
    PaintCount paints;
    w.installEventFilter(&paints);
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, &w, [&w] {
        ++g_steps;
        w.update();
    });
    steps.start(50);
    Chooser chooser;
    const guint watch = g_timeout_add(100, watchChooser, &chooser);
    bool browsed = false;
    QTimer dialogs;
    QObject::connect(&dialogs, &QTimer::timeout, &w, [&browsed] { answerDialogs(&browsed); });
    dialogs.start(200);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);

    dialogs.stop();
    steps.stop();
    g_source_remove(watch);
    w.removeEventFilter(&paints);
    if (!chooser.seen)
        say(QStringLiteral("the desktop's chooser did not open"));

    // A program the station starts: its environment, into the file.
    const Outcome started = launcher().start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("env > \"$0.part\" && mv \"$0.part\" \"$0\""), envFile});
    if (!started.ok())
        say(QStringLiteral("the program was not started: ") + started.message());
    (void)QTest::qWaitFor([&envFile] { return QFileInfo::exists(envFile); }, 30000);
    w.windowHandle()->close();
}

} // namespace

int main(int argc, char **argv)
{
    dk::files::keepRunningAtFileSizeLimit();
    dk::shell::ProgramApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Halvorsten"));
    QApplication::setApplicationName(QStringLiteral("Dravick"));
    if (argc < 2) {
        std::fputs("usage: chooser_child FILE\n", stderr);
        return 2;
    }
    const QString envFile = QString::fromLocal8Bit(argv[1]);
    QtPrompter dialogs;
    installPrompter(&dialogs);
    shell::installAccessAsker([](shell::AccessLevel) { return true; });
    setProgramEndHandler([] { QCoreApplication::exit(0); });

    const int rc = app::runProgram([&](shell::MainWindow &w) {
        QTimer::singleShot(0, &w, [&w, envFile] { drive(w, envFile); });
    });
    say(QStringLiteral("ended"));
    return rc;
}
