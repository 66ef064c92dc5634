// ask FOLDER MACHINE CODE... and passwords FOLDER MACHINE OLD NEW: two
// stations of one shop at their access codes (Scenarios.h).
#include "Scenarios.h"

#include "platform/files/CrashPoint.h"
#include "shell/AccessCodePrompt.h"
#include "shell/AccessCodeRevision.h"
#include "shell/AccessGuard.h"
#include "shell/MainWindow.h"
#include "shell/ShellActions.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace dk::crashchild {

namespace {

void settle()
{
    QApplication::processEvents();
    QTest::qWait(50);
    QApplication::processEvents();
}

// Runs act on the modal dialog of type D the moment it is up.
template <typename D>
void whenUp(const std::function<void(D *)> &act)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start();
}

void typeHere(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// The master code asked for as Order Entry and Data Files ask it, the code
// typed where the prompt puts the cursor and Enter pressed; a prompt still
// up after that (the code refused) is left with Esc.
bool answerMasterCode(const QString &code)
{
    whenUp<shell::AccessCodePrompt>([code](shell::AccessCodePrompt *d) {
        typeHere(code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (d->isVisible())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    return shell::askAccess(shell::AccessLevel::Master);
}

} // namespace

// ask FOLDER MACHINE CODE...: a station starts (reading the access codes as
// every start does) and reaches its place "station up"; then the master
// code is asked for once for each CODE, a second apart (the pause a wrong
// code earns), and "CODE: taken" or "CODE: refused" printed for each.
int askCodes(const ChildArgs &a)
{
    if (a.args.size() < 2) {
        std::fputs("crash_child: ask FOLDER MACHINE CODE...\n", stderr);
        return 2;
    }
    Station station(a, a.args.value(0));
    if (!station.running())
        return 1;
    station.mainWindow()->show();
    settle();
    armCrashPoints();
    crash::point("station up");
    for (const QString &code : a.args.mid(1)) {
        const bool taken = answerMasterCode(code);
        std::printf("%s: %s\n", qPrintable(code), taken ? "taken" : "refused");
        std::fflush(stdout);
        QTest::qWait(1100);
    }
    return 0;
}

DK_CRASH_SCENARIO("ask", askCodes);

// passwords FOLDER MACHINE OLD NEW: a station starts and changes the master
// code in "Access Code Revision" (Data Files > Passwords), keyed as a user
// keys it: the code in use, the new one twice, OK. What the program
// says goes to the standard error.
int changeMasterCode(const ChildArgs &a)
{
    if (a.args.size() != 3) {
        std::fputs("crash_child: passwords FOLDER MACHINE OLD NEW\n", stderr);
        return 2;
    }
    Station station(a, a.args.value(0));
    if (!station.running())
        return 1;
    station.mainWindow()->show();
    settle();
    bool saved = false;
    whenUp<shell::AccessCodeRevision>([&a, &saved](shell::AccessCodeRevision *d) {
        const QLineEdit *boxes[] = {d->txtOrig[0], d->txtNew[0], d->txtRetype[0]};
        const QString typed[] = {a.args.value(1), a.args.value(2), a.args.value(2)};
        for (int b = 0; b < 3; ++b) {
            QTest::mouseClick(const_cast<QLineEdit *>(boxes[b]), Qt::LeftButton);
            typeHere(typed[b]);
        }
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        saved = !d->isVisible();
        if (d->isVisible())
            d->reject();
    });
    shell::showPasswords();
    return saved ? 0 : 1;
}

DK_CRASH_SCENARIO("passwords", changeMasterCode);

} // namespace dk::crashchild
