// program_child VIEW TEXT [select [end]]: the program as it runs, driven as a
// user drives it: the view chosen in the list bar (every access code given),
// Tab until the focus is in its job box, TEXT typed there without Enter,
// then, with select, the typed text selected with Shift+Home, and the window
// closed as the window manager closes it (with end, the program ended from
// within instead, as a refused folder prompt's "This will terminate this
// application." ends it). It prints where it typed, each
// message the program asked (answered as a user who takes the safe answer),
// and "ended" once the program's end steps have all run.
#include "ProgramRun.h"

#include "database/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/files/SystemCause.h"
#include "shell/ProgramApplication.h"
#include "platform/testing/EngineLockWatch.h"
#include "platform/testing/RecordingLauncher.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shell/AccessGuard.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/Splash.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

using namespace dk;

namespace {

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// What the box that has the focus holds, and its selected part.
QString focusText()
{
    QWidget *f = QApplication::focusWidget();
    if (!f)
        return QStringLiteral("(no focus)");
    QLineEdit *edit = qobject_cast<QLineEdit *>(f);
    if (auto *combo = qobject_cast<QComboBox *>(f))
        edit = combo->lineEdit();
    if (!edit)
        return f->objectName() + QStringLiteral(" (no box)");
    return f->objectName() + QStringLiteral(" \"") + edit->text() + QStringLiteral("\" selected \"") + edit->selectedText() +
           QLatin1Char('"');
}

void drive(shell::MainWindow &w, const QString &key, const QString &text, bool select, bool end)
{
    // The splash goes first (it takes the activation while it is up), then
    // the main window is the active one, as a user finds it.
    QTest::qWaitFor([] { return !shell::currentSplash(); }, 30000);
    QApplication::setActiveWindow(&w);
    QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 10000);
    QListWidgetItem *item = w.listBar()->findItem(key);
    if (!item) {
        say(QStringLiteral("no list-bar item ") + key);
        w.windowHandle()->close();
        return;
    }
    QListWidget *list = item->listWidget();
    w.listBar()->setCurrentGroup(w.listBar()->indexOf(list));
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QTest::qWaitFor([&w, key] { return w.isOpen(key); }, 10000);
    QApplication::setActiveWindow(&w);
    QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 10000);
    for (int tabs = 0; tabs < 10 && QApplication::focusWidget()
                       && QApplication::focusWidget()->objectName() != QLatin1String("cboJob2"); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QWidget *f = QApplication::focusWidget()) {
        QTest::keyClicks(f, text);
        if (select)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ShiftModifier);
    }
    // A passing window (the list bar's tool tip) takes the activation on
    // the offscreen platform; a window manager gives it back.
    QApplication::processEvents();
    if (QApplication::activeWindow() != &w) {
        QApplication::setActiveWindow(&w);
        QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 10000);
    }
    say(QStringLiteral("typed: ") + focusText());
    if (end)
        programEnd();
    else
        // As the window manager closes it (Alt+F4, the title bar's close).
        w.windowHandle()->close();
}

} // namespace

int main(int argc, char **argv)
{
    dk::files::keepRunningAtFileSizeLimit();
    dk::shell::ProgramApplication app(argc, argv);
    // Nothing the child does may drop the database engine's locks: it stops
    // at once, saying what did, and the test that ran it fails.
    dk::test::watchEngineLocks([](const QString &words) {
        std::fprintf(stderr, "program_child: %s\n", words.toLocal8Bit().constData());
        std::abort();
    });
    QApplication::setOrganizationName(QStringLiteral("Halvorsten"));
    QApplication::setApplicationName(QStringLiteral("Dravick"));
    if (argc < 3) {
        std::fputs("usage: program_child VIEW TEXT [select]\n", stderr);
        return 2;
    }
    const QString key = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[2]);
    const bool select = argc > 3 && qstrcmp(argv[3], "select") == 0;
    const bool end = argc > 4 && qstrcmp(argv[4], "end") == 0;

    test::ScriptedPrompter prompter;
    installPrompter(&prompter);
    test::RecordingLauncher launcher;
    installLauncher(&launcher);
    shell::installAccessAsker([](shell::AccessLevel) { return true; });
    setProgramEndHandler([] { QCoreApplication::exit(0); });

    const int rc = app::runProgram([&](shell::MainWindow &w) {
        QTimer::singleShot(0, &w, [&w, key, text, select, end] { drive(w, key, text, select, end); });
    });
    for (const test::ScriptedPrompter::Asked &a : prompter.asked())
        say(QStringLiteral("asked: ") + a.text);
    say(QStringLiteral("ended"));
    return rc;
}
