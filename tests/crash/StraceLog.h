#pragma once

// A scenario of the crash child run to its end under strace, and its log
// read back: what the tests that count or order a run's system calls share.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace dk::test::crash {

// The scenario run to its end under strace -f, tracing the calls named
// (strace's -e trace=), the descriptors' paths shown (-y) when asked; the
// log. Throws std::runtime_error when strace is missing or the run fails.
QByteArray tracedLog(const QString &scenario, const QString &folder, const QStringList &args, const QString &calls,
                     bool descriptorPaths);

// The lines of an strace log (strace -f), each call whole: a call another
// thread's cut in two ("<unfinished ...>", then "<... resumed>") stands
// where it began.
QStringList wholeCalls(const QByteArray &log);

} // namespace dk::test::crash
