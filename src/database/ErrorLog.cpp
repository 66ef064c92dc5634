#include "ErrorLog.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <utility>

namespace dk {

QString errorLogLine(const QDateTime &when, qint32 number, const QString &description, const QString &source)
{
    const qint64 n = number;
    QString num = QStringLiteral("%1").arg(n < 0 ? -n : n, 6, 10, QLatin1Char('0'));
    if (n < 0)
        num.prepend('-');
    QString line = when.toString(QStringLiteral("MM-dd-yy HH:mm:ss")) + QStringLiteral("-  ") + num + '-' + description;
    if (!source.isEmpty())
        line += QStringLiteral(" (") + source + ')';
    return line;
}

namespace {

// The lines of a log that has no place yet; what is left at the end of the
// program goes to the standard error stream, where a program with nowhere
// else to write says what went wrong.
struct HeldLines {
    QStringList lines;
    ~HeldLines()
    {
        for (const QString &l : lines)
            std::fprintf(stderr, "dravick: %s\n", l.toLocal8Bit().constData());
    }
};

HeldLines &heldLines()
{
    static HeldLines held;
    return held;
}

void appendLine(const QString &path, const QString &text, bool overwrite)
{
    const QByteArray line = text::toCp1252(text) + "\r\n";
    if (!overwrite) {
        const QFileInfo fi(path);
        // rename replaces the older file in one step.
        if (fi.isFile() && fi.size() + line.size() > kErrorLogRollOverBytes)
            std::rename(QFile::encodeName(path).constData(), QFile::encodeName(olderErrorLog(path)).constData());
    }
    QFile f(path);
    const auto mode = overwrite ? (QIODevice::WriteOnly | QIODevice::Truncate) : (QIODevice::WriteOnly | QIODevice::Append);
    if (!f.open(mode))
        return;
    f.write(line);
    f.close();
}

} // namespace

QString olderErrorLog(const QString &path)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix();
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral(".old") + (suffix.isEmpty() ? QString() : '.' + suffix));
}

void writeErrorLog(const QString &path, qint32 number, const QString &description, const QString &source, bool overwrite)
{
    try {
        const QString line = errorLogLine(clock().now(), number, description, source);
        if (path.isEmpty())
            heldLines().lines << line;
        else
            appendLine(path, line, overwrite);
    } catch (...) {
        // The log is written from error handlers: its own failure must not escape.
    }
}

void writeHeldErrorLines(const QString &path)
{
    if (path.isEmpty())
        return;
    try {
        for (const QString &line : std::exchange(heldLines().lines, {}))
            appendLine(path, line, false);
    } catch (...) {
    }
}

bool canWriteErrorLog(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.dir().exists())
        return false;
    if (fi.exists()) {
        QFile f(path);
        if (!fi.isFile() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
    }
    // The folder must take new files too: the log rolls over there.
    QTemporaryFile probe(fi.dir().filePath(QStringLiteral("dkerror-XXXXXX.tmp")));
    return probe.open();
}

} // namespace dk
