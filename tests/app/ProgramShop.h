#pragma once

// What the tests that run the program in a process of its own (the program
// child) set up for it: its shop, and an X server of its own.

#include <QDate>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace dk::test {

// The sample shop in the folder (made, ending in "/"): its data folder with
// a new database of the sample shop as of today, a runtime folder of its
// own (the instance lock) and settings pointing at the data folder, in
// stand-alone mode. The folder, ending in "/"; "" when its settings could
// not be written.
QString makeProgramShop(const QString &folder, const QDate &today);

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
