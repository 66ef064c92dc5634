#include "ErrorLog.h"

#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/files/PlainFile.h"
#include "platform/text/Cp1252.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace dk {

namespace {

// A text as one line of the log: line breaks and other control characters
// shown escaped, so that no text puts a line of its own into the log.
QString oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QString errorLogLine(const QDateTime &when, qint32 number, const QString &description, const QString &source)
{
    const qint64 n = number;
    QString num = QStringLiteral("%1").arg(n < 0 ? -n : n, 6, 10, QLatin1Char('0'));
    if (n < 0)
        num.prepend('-');
    QString line = when.toString(QStringLiteral("MM-dd-yy HH:mm:ss")) + QStringLiteral("-  ") + num + '-' + oneLine(description);
    if (!source.isEmpty())
        line += QStringLiteral(" (") + oneLine(source) + ')';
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

// The log's rights when it is made: every station's user writes the log of
// a shared folder, as each may make it (less the umask).
constexpr mode_t kLogMode = 0666;

// A log that cannot be written says so on the standard error stream, with
// the line it could not write, and the program goes on.
void cannotWrite(const QString &why, const QString &line)
{
    std::fprintf(stderr, "dravick: the error log cannot be written: %s\ndravick: %s\n", why.toLocal8Bit().constData(),
                 line.toLocal8Bit().constData());
}

// Whether the file at path is a log of the program's own: a regular file
// under one name (the one open as fd, when fd is given), empty or starting
// with a line of the log's format.
bool isOwnLog(const QString &path, int fd = -1)
{
    files::FileOpen read = files::openPlain(path, O_RDONLY);
    if (!read.ok())
        return false;
    struct stat st {}, held {};
    bool own = ::fstat(read.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
               (fd < 0 || (::fstat(fd, &held) == 0 && held.st_dev == st.st_dev && held.st_ino == st.st_ino));
    if (own && st.st_size > 0) {
        char head[512];
        const ssize_t n = ::pread(read.fd, head, sizeof head, 0);
        static const QRegularExpression format(QStringLiteral("^\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d-  -?\\d{6,}-"));
        own = n > 0 && format.match(QString::fromLatin1(head, int(n))).hasMatch();
    }
    ::close(read.fd);
    return own;
}

// What stops the full log at path from becoming the older file; "" when
// nothing does. The log goes only when it is a log of its own, and only
// over an older file that is absent or a log of its own: a link, a FIFO or
// anyone else's file under the older name stays as it is.
QString whyNoRollOver(int logFd, const QString &path, const QString &older)
{
    if (!isOwnLog(path, logFd))
        return QStringLiteral("'%1' is full and is not a log of the program's, so it is not rolled over").arg(path);
    const files::NameKind kind = files::kindOf(older);
    if (kind == files::NameKind::Absent)
        return {};
    if (kind != files::NameKind::Regular)
        return files::whyNotPlain(older) + QStringLiteral(": the full log is not rolled over onto it");
    if (!isOwnLog(older))
        return QStringLiteral("'%1' is not a log of the program's: the full log is not rolled over onto it").arg(older);
    return {};
}

// Opens the log for appending (made when missing), or why not. A log that
// the line would take past its size is rolled over first.
files::FileOpen openLog(const QString &path, qint64 adding, bool overwrite)
{
    files::FileOpen log = files::openPlain(path, overwrite ? (O_WRONLY | O_TRUNC) : (O_WRONLY | O_APPEND), true, kLogMode);
    if (!log.ok() || overwrite)
        return log;
    struct stat st {};
    if (::fstat(log.fd, &st) != 0 || st.st_size + adding <= kErrorLogRollOverBytes)
        return log;
    const QString older = olderErrorLog(path);
    if (QString why = whyNoRollOver(log.fd, path, older); !why.isEmpty()) {
        ::close(log.fd);
        files::FileOpen out;
        out.why = why;
        return out;
    }
    ::close(log.fd);
    // rename replaces the older file (a log of its own) in one step.
    std::rename(QFile::encodeName(path).constData(), QFile::encodeName(older).constData());
    return files::openPlain(path, O_WRONLY | O_APPEND, true, kLogMode);
}

void appendLine(const QString &path, const QString &text, bool overwrite)
{
    const QByteArray line = text::toCp1252(text) + "\r\n";
    files::FileOpen log = openLog(path, line.size(), overwrite);
    if (!log.ok()) {
        // A folder that is not there is the start-up's to tell; anything
        // else that keeps the log from being written is told here.
        if (log.error != ENOENT && log.error != ENOTDIR)
            cannotWrite(log.why, text);
        return;
    }
    QFile f;
    if (!files::adopt(f, log, int(QIODevice::WriteOnly))) {
        cannotWrite(QStringLiteral("'%1' could not be opened").arg(path), text);
        return;
    }
    // A line the disk does not take whole is told as one the log lacks.
    if (f.write(line) != line.size() || !f.flush())
        cannotWrite(QStringLiteral("'%1': %2").arg(path, f.errorString()), text);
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
    // Only a regular file under the log's name is the log: a link, a FIFO or
    // a folder there is not written through or waited on.
    if (files::kindOf(path) != files::NameKind::Absent) {
        files::FileOpen log = files::openPlain(path, O_WRONLY | O_APPEND);
        if (!log.ok())
            return false;
        ::close(log.fd);
    }
    // The folder must take new files too: the log rolls over there.
    QTemporaryFile probe(fi.dir().filePath(QStringLiteral("dkerror-XXXXXX.tmp")));
    return probe.open();
}

} // namespace dk
