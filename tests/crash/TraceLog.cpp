/*
 * Runs the crash child under strace and turns its log into TracedCall records. wholeLines first
 * rejoins calls that strace -f splits into an "<unfinished ...>" line and a later "<... " line,
 * keeping each call at the place it began. callOf reads the name from the pid-prefixed head,
 * argumentsOf splits the arguments at commas outside brackets, and the text after " = " gives the
 * result, a returned descriptor's path and the error name. unescaped turns the -xx escapes back
 * into bytes, so tests can compare written buffers byte for byte, and armedCall finds the "armed"
 * write after which the scenario's operation begins.
 */
#include "TraceLog.h"
#include "CrashHarness.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <stdexcept>

namespace dk::test::crash {

namespace {

// The value of one hex digit, or -1, so a caller can check both digits of "\xNN" before decoding
// either.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a string as strace escapes them (all of them in hex with
// -xx; the usual C escapes besides).
QByteArray unescaped(const QByteArray &s)
{
    QByteArray out;
    // With -xx each byte prints as four characters "\xNN", so the bytes come to about a quarter of
    // the text.
    out.reserve(s.size() / 4 + 1);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const char e = s[++i];
        // Decoded only when two hex digits follow, e.g. "\x4a" gives 4 * 16 + 10 = 74; otherwise
        // the escape falls through to the plain cases below.
        if (e == 'x' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 && hexDigit(s[i + 2]) >= 0) {
            out += char(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else if (e >= '0' && e <= '7') {
            // Up to three octal digits, e.g. "\012" gives 1 * 8 + 2 = 10; the loop leaves i one
            // past the last digit, so the --i after it lets the outer ++i land right after the
            // escape.
            int v = 0, n = 0;
            while (n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7') {
                v = v * 8 + (s[i] - '0');
                ++i;
                ++n;
            }
            --i;
            out += char(v);
        } else {
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'v': out += '\v'; break;
            case 'f': out += '\f'; break;
            // Any other escaped character, such as a quote or a backslash, stands for itself.
            default: out += e; break;
            }
        }
    }
    return out;
}

// The arguments of a call: text from just after its "(" to its ")" at
// depth 0, which *end is set to.
QList<TracedArg> argumentsOf(const QByteArray &line, qsizetype from, qsizetype *end)
{
    QList<TracedArg> args;
    TracedArg arg;
    int depth = 0;
    qsizetype i = from;
    // Pushes the argument unless it is empty and the first, so "()" gives no arguments while an
    // empty argument after a comma is kept.
    const auto finish = [&] {
        if (!arg.text.isEmpty() || !args.isEmpty())
            args << arg;
        arg = TracedArg();
    };
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            // A quoted string is taken whole, so commas and brackets inside it never split or
            // nest; its bytes are added to string, so writev's several buffers join in order. An
            // unclosed quote ends the parse.
            const qsizetype close = line.indexOf('"', i + 1);
            if (close < 0)
                break;
            arg.string += unescaped(line.mid(i + 1, close - i - 1));
            arg.text += line.mid(i, close - i + 1);
            i = close;
            // strace prints "..." after a string cut at the -s limit.
            if (line.mid(i + 1, 3) == "...") {
                arg.cut = true;
                arg.text += "...";
                i += 3;
            }
            continue;
        }
        if (c == '<' && depth == 0) {
            const qsizetype close = line.indexOf('>', i + 1);
            if (close < 0)
                break;
            arg.path = QString::fromUtf8(unescaped(line.mid(i + 1, close - i - 1)));
            i = close;
            continue;
        }
        // Nesting is counted so commas inside arrays and structs do not split an argument; a ")"
        // at depth 0 closes the call, and *end points at it.
        if (c == '(' || c == '[' || c == '{')
            ++depth;
        if (c == ']' || c == '}')
            --depth;
        if (c == ')') {
            if (depth == 0)
                break;
            --depth;
        }
        if (c == ',' && depth == 0) {
            finish();
            if (i + 1 < line.size() && line[i + 1] == ' ')
                ++i;
            continue;
        }
        arg.text += c;
    }
    finish();
    *end = i;
    return args;
}

TracedCall callOf(const QByteArray &line)
{
    TracedCall call;
    // The pid that -f prefixes, then the call's name up to its "("; lines that do not match give
    // an unnamed call, which tracedCalls drops.
    static const QRegularExpression head(QStringLiteral(R"(^\d+\s+(\w+)\()"));
    const QRegularExpressionMatch m = head.match(QString::fromLatin1(line.left(64)));
    if (!m.hasMatch())
        return call;
    call.name = m.captured(1);
    qsizetype end = 0;
    call.args = argumentsOf(line, m.capturedEnd(0), &end);
    // Searched from the closing parenthesis, so a " = " inside an argument is never taken for the
    // result.
    const qsizetype eq = line.indexOf(" = ", end);
    if (eq < 0)
        return call;
    QByteArray rest = line.mid(eq + 3);
    const qsizetype pathAt = rest.indexOf('<');
    const qsizetype space = rest.indexOf(' ');
    QByteArray number = rest.left(std::min<qsizetype>(pathAt < 0 ? rest.size() : pathAt, space < 0 ? rest.size() : space));
    bool ok = false;
    call.result = number.startsWith("0x") ? number.mid(2).toLongLong(&ok, 16) : number.toLongLong(&ok);
    if (pathAt >= 0 && (space < 0 || pathAt < space)) {
        const qsizetype close = rest.indexOf('>', pathAt);
        call.resultPath = QString::fromUtf8(unescaped(rest.mid(pathAt + 1, close - pathAt - 1)));
        rest = rest.mid(close + 1);
    }
    if (call.result < 0) {
        const QList<QByteArray> words = rest.trimmed().split(' ');
        // After the path is cut off, the second word of "-1 ENOENT (...)" is the error's name;
        // "EFAILED" when there is none.
        call.error = QString::fromLatin1(words.value(1, "EFAILED"));
    }
    return call;
}

// The lines of an strace log (strace -f), each call whole.
QList<QByteArray> wholeLines(const QByteArray &log)
{
    static const QByteArray unfinished = " <unfinished ...>";
    QList<QByteArray> lines;
    QHash<QByteArray, qsizetype> open;
    for (const QByteArray &raw : log.split('\n')) {
        const qsizetype space = raw.indexOf(' ');
        const QByteArray pid = raw.left(space);
        const QByteArray rest = raw.mid(space).trimmed();
        // A line that resumes a call: the text after its first ">" is appended to the line its pid
        // left open; a resume with no open line is dropped.
        if (rest.startsWith("<... ")) {
            const qsizetype close = rest.indexOf('>');
            if (const auto it = open.constFind(pid); it != open.constEnd() && close > 0)
                lines[*it] += rest.mid(close + 1);
            open.remove(pid);
            continue;
        }
        // The call's line is kept where it began, without the marker, and remembered by pid until
        // it resumes.
        if (raw.endsWith(unfinished)) {
            open.insert(pid, lines.size());
            lines << raw.left(raw.size() - unfinished.size());
            continue;
        }
        lines << raw;
    }
    return lines;
}

} // namespace

// 0 when the text is not a number, e.g. a flag name.
qint64 TracedArg::number() const
{
    bool ok = false;
    const qint64 n = text.startsWith("0x") ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok);
    return ok ? n : 0;
}

// A descriptor's path wins when the argument holds no string; an absolute name, or a name at
// argument 0, is returned as is; a relative name is joined to the path of the folder argument
// before it, e.g. AT_FDCWD</shop> and "dos/x" give "/shop/dos/x".
QString TracedCall::pathOf(int arg) const
{
    const TracedArg &a = args.value(arg);
    if (!a.path.isEmpty() && a.string.isEmpty())
        return a.path;
    const QString name = QString::fromUtf8(a.string);
    if (name.startsWith(QLatin1Char('/')) || arg == 0)
        return name;
    const QString folder = args.value(arg - 1).path;
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// One readable line for test messages: strings percent-encoded and cut to 24 bytes (space, "/",
// ".", "-" and "_" kept), other arguments cut to 40 characters.
QString TracedCall::describe() const
{
    QStringList parts;
    for (int i = 0; i < args.size(); ++i) {
        const TracedArg &a = args[i];
        if (!a.path.isEmpty() && a.string.isEmpty())
            parts << a.path;
        else if (!a.string.isEmpty() || a.text.startsWith('"'))
            parts << QStringLiteral("\"%1\"").arg(QString::fromLatin1(a.string.left(24).toPercentEncoding(" /.-_")));
        else
            parts << QString::fromLatin1(a.text.left(40));
    }
    return name + QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QStringLiteral(") = ") + QString::number(result) +
           (error.isEmpty() ? QString() : QLatin1Char(' ') + error);
}

QList<TracedCall> tracedCalls(const QByteArray &log)
{
    QList<TracedCall> calls;
    for (const QByteArray &line : wholeLines(log)) {
        TracedCall c = callOf(line);
        if (!c.name.isEmpty())
            calls << c;
    }
    return calls;
}

QList<TracedCall> traceScenario(const QString &scenario, const QString &folder, const QStringList &args, const QString &calls,
                                int stringLimit)
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        throw std::runtime_error("strace is not installed (scripts/setup installs it)");
    const QString log = folder + QStringLiteral("strace.log");
    QProcess p;
    p.setProcessEnvironment(childEnvironment(folder));
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -f follows child processes and threads, -qq quiets strace's own notices, -y adds descriptor
    // paths, -xx prints every string byte in hex, -s sets the string limit, and signals are left
    // out of the log; the scenario and folder come before the extra args.
    p.start(strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-xx"),
                                QStringLiteral("-s"), QString::number(stringLimit), QStringLiteral("-e"), QStringLiteral("signal=none"),
                                QStringLiteral("-e"), QStringLiteral("trace=") + calls, QStringLiteral("-o"), log,
                                QStringLiteral(DK_CRASH_CHILD), scenario, folder} +
                        args);
    // Ten minutes at most; a timeout, a crash or a nonzero exit throws with the run's merged
    // output.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("the traced run of " + scenario.toStdString() + " failed: " + p.readAll().toStdString());
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("strace wrote no log");
    const QList<TracedCall> traced = tracedCalls(f.readAll());
    f.remove();
    return traced;
}

qsizetype armedCall(const QList<TracedCall> &calls)
{
    // The first write whose buffer starts with "armed".
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (calls[i].name == QLatin1String("write") && calls[i].args.value(1).string.startsWith("armed"))
            return i;
    return -1;
}

} // namespace dk::test::crash
