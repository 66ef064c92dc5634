/*
 * Runs the crash child under strace, writing the trace to strace.log in the shop folder, and
 * returns that log. It throws std::runtime_error when strace is missing, when the run times out,
 * crashes or exits nonzero, or when no log can be read. wholeCalls takes such a log and rejoins
 * each call that strace -f split across two lines.
 */
#include "StraceLog.h"
#include "CrashHarness.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <stdexcept>

namespace dk::test::crash {

QByteArray tracedLog(const QString &scenario, const QString &folder, const QStringList &args, const QString &calls,
                     bool descriptorPaths)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        throw std::runtime_error("strace is not installed (scripts/setup installs it)");
    // The folder is joined with no separator, so it must end with '/'.
    const QString log = folder + QStringLiteral("strace.log");
    QStringList options{QStringLiteral("-f"), QStringLiteral("-qq")};
    if (descriptorPaths)
        options << QStringLiteral("-y");
    // Strings are cut to 12 characters, and signal lines are left out of the log.
    options << QStringLiteral("-s") << QStringLiteral("12") << QStringLiteral("-e") << QStringLiteral("signal=none")
            << QStringLiteral("-e") << QStringLiteral("trace=") + calls << QStringLiteral("-o") << log;
    QProcess p;
    p.setProcessEnvironment(childEnvironment(folder));
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(strace, options + QStringList{QStringLiteral(DK_CRASH_CHILD), scenario, folder} + args);
    // The merged output of strace and the child goes into the error text.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the traced run of " + scenario.toStdString() + " failed: " + p.readAll().toStdString());
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("strace wrote no log");
    return f.readAll();
}

QStringList wholeCalls(const QByteArray &log)
{
    static const QRegularExpression resumed(QStringLiteral(R"(^(\d+)\s+<\.\.\. \w+ resumed>(.*))"));
    static const QRegularExpression pidOf(QStringLiteral(R"(^(\d+)\s)"));
    QStringList lines;
    // Maps a pid to the index in lines where its unfinished call began.
    QHash<QString, qsizetype> unfinished;
    for (const QByteArray &raw : log.split('\n')) {
        QString line = QString::fromUtf8(raw);
        if (const QRegularExpressionMatch r = resumed.match(line); r.hasMatch()) {
            // A resumed line whose pid has no pending start is dropped.
            if (const auto it = unfinished.constFind(r.captured(1)); it != unfinished.constEnd())
                lines[*it] += r.captured(2);
            unfinished.remove(r.captured(1));
            continue;
        }
        if (line.endsWith(QLatin1String(" <unfinished ...>"))) {
            // "12 read(3,  <unfinished ...>" is kept as "12 read(3, ", and a later "12 <... read
            // resumed>x) = 1" appends "x) = 1" to it.
            line.chop(int(qstrlen(" <unfinished ...>")));
            // A second unfinished call from the same pid replaces the index of the first.
            unfinished.insert(pidOf.match(line).captured(1), lines.size());
        }
        lines << line;
    }
    return lines;
}

} // namespace dk::test::crash
