#pragma once

// What the tests that run the program in a process of its own (the program
// child) set up for it: its shop, and an X server of its own.

#include <QDate>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

namespace dk::test {

// The sample shop in the folder (made, ending in "/"): its data folder with
// a new database of the sample shop as of today, a runtime folder of its
// own (the instance lock) and settings pointing at the data folder, in
// stand-alone mode. The folder, ending in "/"; "" when its settings could
// not be written.
QString makeProgramShop(const QString &folder, const QDate &today);

// The environment the program child runs in on a shop made as above:
// offscreen, its settings and its runtime folder the shop's.
QProcessEnvironment programChildEnvironment(const QString &shop);

// How a run of the program child ended: whether it did within the time
// given (it is killed otherwise), its exit status and code, and all it said.
struct ChildEnd {
    bool ended = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    std::string told;
};
// Runs the program child with args in env (childSetUp, when given, runs in
// the child before the program starts) and waits at most ms for its end.
ChildEnd runProgramChild(const QProcessEnvironment &env, const QStringList &args, const std::function<void()> &childSetUp = {},
                         int ms = 300000);

// Reads a program child's output (its channels merged) until it says it has
// typed ("typed: "), or ends, for three minutes at most; what it said.
QByteArray waitUntilTyped(QProcess &program);

// What a station that ended as the user's session ends (its display gone,
// a signal) left wrong in its shop: files of its own ("~~") left in the
// data folder, the engine's log or its index left beside the file, the
// file not whole or held by someone still, the booking program_child types
// (with book) saved in the user's place. None when the end was whole.
QStringList whatTheSessionsEndLeft(const QString &shop);

// Starts a virtual X server (xvfb: its program) on a display number of its
// choosing, which it says; its display (":N"), or "" when it could not start.
QString startXServer(QProcess &server, const QString &xvfb);

} // namespace dk::test
