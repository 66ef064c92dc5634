// program_child VIEW TEXT [select] [book] [end|stay]: the program as it
// runs, driven as a user drives it: the view chosen in the list bar (every
// access code given; with VIEW "A+B", view A first, then B), Tab until the
// focus is in its job box, TEXT typed there without Enter (none for "-"),
// then, with select, the typed text selected with Shift+Home (with book, on
// the time card instead, a booking keyed from where the card puts the
// focus: employee 04 on job 1007 and Enter, F4, Dept/Opn 03001 and Enter,
// 09:00 and Enter, 09:45 without the Enter that would save it), and the
// window closed as the window manager closes it (with end, the program
// ended from within instead, as a refused folder prompt's "This will
// terminate this application." ends it; with stay, the program left
// running as the user leaves it, for whatever ends it from outside). It
// prints where it typed, each message the program asked (answered as a
// user who takes the safe answer), and "ended" once the program's end
// steps have all run.
#include "ChildDriving.h"
#include "ProgramRun.h"

#include "database/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/files/SystemCause.h"
#include "shell/ProgramApplication.h"
#include "platform/testing/EngineLockWatch.h"
#include "platform/testing/RecordingLauncher.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shell/AccessGuard.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

using namespace dk;
using dk::test::say;

namespace {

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

enum class Leaving { Close, End, Stay };

struct Driving {
    QString key;
    QString text;
    bool select = false;
    bool book = false;
    Leaving leaving = Leaving::Close;
};

// The booking of book, keyed where the time card puts the focus as it opens.
void keyBooking()
{
    const auto type = [](const char *keys) { QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(keys)); };
    const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    type("04");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    type("1007");
    press(Qt::Key_Return);
    press(Qt::Key_F4);
    type("03001");
    press(Qt::Key_Return);
    type("0900");
    press(Qt::Key_Return);
    type("0945");
}

void drive(shell::MainWindow &w, const Driving &d)
{
    test::waitForMainWindow(w);
    if (!test::openFromListBar(w, d.key)) {
        w.windowHandle()->close();
        return;
    }
    if (d.book) {
        keyBooking();
    } else {
        for (int tabs = 0; tabs < 10 && QApplication::focusWidget()
                           && QApplication::focusWidget()->objectName() != QLatin1String("cboJob2"); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QWidget *f = QApplication::focusWidget(); f && d.text != QLatin1String("-")) {
            QTest::keyClicks(f, d.text);
            if (d.select)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ShiftModifier);
        }
    }
    // A passing window (the list bar's tool tip) takes the activation on
    // the offscreen platform; a window manager gives it back.
    QApplication::processEvents();
    if (QApplication::activeWindow() != &w) {
        QApplication::setActiveWindow(&w);
        QTest::qWaitFor([&w] { return QApplication::activeWindow() == &w; }, 10000);
    }
    say(QStringLiteral("typed: ") + focusText());
    if (d.leaving == Leaving::End)
        programEnd();
    else if (d.leaving == Leaving::Close)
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
        std::fputs("usage: program_child VIEW TEXT [select] [book] [end|stay]\n", stderr);
        return 2;
    }
    Driving driving;
    driving.key = QString::fromLocal8Bit(argv[1]);
    driving.text = QString::fromLocal8Bit(argv[2]);
    for (int i = 3; i < argc; ++i) {
        if (qstrcmp(argv[i], "select") == 0)
            driving.select = true;
        else if (qstrcmp(argv[i], "book") == 0)
            driving.book = true;
        else if (qstrcmp(argv[i], "end") == 0)
            driving.leaving = Leaving::End;
        else if (qstrcmp(argv[i], "stay") == 0)
            driving.leaving = Leaving::Stay;
    }

    test::ScriptedPrompter prompter;
    installPrompter(&prompter);
    test::RecordingLauncher launcher;
    installLauncher(&launcher);
    shell::installAccessAsker([](shell::AccessLevel) { return true; });
    setProgramEndHandler([] { QCoreApplication::exit(0); });

    const int rc = app::runProgram([&](shell::MainWindow &w) {
        QTimer::singleShot(0, &w, [&w, driving] { drive(w, driving); });
    });
    for (const test::ScriptedPrompter::Asked &a : prompter.asked())
        say(QStringLiteral("asked: ") + a.text);
    say(QStringLiteral("ended"));
    return rc;
}
