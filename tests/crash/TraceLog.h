#pragma once

// The system calls of a child's run, read from an strace log: which calls
// it made, on which files, with what bytes, in the order they began.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dk::test::crash {

// One argument of a call as strace -y -xx prints it.
struct TracedArg {
    QByteArray text;        // as printed, escapes and all
    QByteArray string;      // the bytes of the strings it holds, joined (a write's buffer; writev's buffers in turn)
    QString path;           // the file of a descriptor or folder ("5<path>", "AT_FDCWD<path>"); "" when none
    bool cut = false;       // a string of it was cut short by strace's limit
    qint64 number() const;  // its text as a number; 0 when it is none
};

struct TracedCall {
    QString name;
    QList<TracedArg> args;
    qint64 result = 0;      // -1 when it failed
    QString resultPath;     // the file of a descriptor it returned
    QString error;          // the failure's name ("ENOENT"); "" when none
    bool failed() const { return !error.isEmpty(); }
    // The path an argument names: its descriptor's or, for a quoted name,
    // that name (beside the folder argument before it, when relative).
    QString pathOf(int arg) const;
    QString describe() const;
};

// The calls of an strace log (strace -f -y -xx), each whole, in the order
// they began (a call another thread cut in two stands where it began).
QList<TracedCall> tracedCalls(const QByteArray &log);

// The crash child's scenario run to its end under strace, the calls given
// traced (-e trace=...), strings printed whole up to stringLimit bytes.
// Throws std::runtime_error when strace is missing or the run fails.
QList<TracedCall> traceScenario(const QString &scenario, const QString &folder, const QStringList &args, const QString &calls,
                                int stringLimit);

// The call that wrote "armed" (the scenario's operation starts after it);
// -1 when none did.
qsizetype armedCall(const QList<TracedCall> &calls);

} // namespace dk::test::crash
