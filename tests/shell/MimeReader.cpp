/*
 * Takes raw MIME messages apart for the shell tests. parseMime splits the header section from the
 * body at the first blank CRLF line and unfolds continued header lines into a map keyed by
 * lower-case names. For a multipart body it cuts the body at each boundary delimiter and parses
 * every part recursively; otherwise it decodes the body by its transfer encoding, using
 * decodeQuotedPrintable or base64. decodeWords and headerParameter work on single header values
 * that a caller takes from an entity's headers.
 */
#include "MimeReader.h"

#include <QRegularExpression>

namespace dk::test {

// '=' followed by CRLF is a soft line break and is dropped; any other '=' takes the next two
// characters as a hex byte, so "=41" gives 'A' and "=C3=A9" gives the two bytes 0xC3 0xA9.
QByteArray decodeQuotedPrintable(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '=') {
            out += data[i];
        } else if (data.mid(i + 1, 2) == "\r\n") {
            // Skips the CRLF; the loop's own increment then steps past the last of the three
            // characters.
            i += 2;
        } else {
            out += char(data.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

QString decodeWords(const QString &value)
{
    // Captures a charset, an encoding letter and the encoded text; the charset is not consulted,
    // because the bytes are read as UTF-8 at the end.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?="));
    QString out;
    qsizetype at = 0;
    bool lastWasWord = false;
    auto it = word.globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString between = value.mid(at, m.capturedStart() - at);
        // Text between two encoded words that is only blanks is dropped, so "=?UTF-8?Q?a?=
        // =?UTF-8?Q?b?=" gives "ab"; blanks before the first word are kept.
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += between;
        QByteArray bytes = m.captured(3).toLatin1();
        if (m.captured(2).compare(QLatin1String("B"), Qt::CaseInsensitive) == 0) {
            bytes = QByteArray::fromBase64(bytes);
        } else {
            // In Q encoding '_' stands for a space, so it is replaced before the hex escapes are
            // decoded.
            bytes.replace('_', ' ');
            bytes = decodeQuotedPrintable(bytes);
        }
        out += QString::fromUtf8(bytes);
        at = m.capturedEnd();
        lastWasWord = true;
    }
    return out + value.mid(at);
}

QString headerParameter(const QString &value, const QString &name)
{
    // The first pass splits on semicolons outside quotes; a backslash inside quotes is copied
    // together with the character after it, so an escaped quote never ends the quoted run.
    QStringList pieces{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted && c == QLatin1Char('\\') && i + 1 < value.size()) {
            pieces.last() += c;
            pieces.last() += value[++i];
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted)
            pieces << QString();
        else
            pieces.last() += c;
    }
    // Keyed by section number, so the QMap joins name*0, name*1, ... in number order, whatever
    // order the header gives them in.
    QMap<int, QString> sections;
    bool encoded = false;
    for (const QString &p : pieces) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString attr = p.left(eq).trimmed();
        QString v = p.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2).replace(QLatin1String("\\\""), QLatin1String("\"")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
        // A plain "name=" match returns at once, ahead of any numbered sections.
        if (attr.compare(name, Qt::CaseInsensitive) == 0)
            return v;
        // Matches name, name*N, name* and name*N*; capture 1 is the section number, and capture 2
        // is the star that marks percent-encoding.
        const auto m = QRegularExpression(QStringLiteral("^%1(?:\\*(\\d+))?(\\*)?$").arg(QRegularExpression::escape(name)),
                                          QRegularExpression::CaseInsensitiveOption)
                           .match(attr);
        if (!m.hasMatch())
            continue;
        const int n = m.captured(1).isEmpty() ? 0 : m.captured(1).toInt();
        // Only section 0's star counts, since that section carries the charset'language' prefix.
        if (n == 0 && !m.captured(2).isEmpty())
            encoded = true;
        sections.insert(n, v);
    }
    QString joined;
    for (const QString &s : sections)
        joined += s;
    if (!encoded)
        return joined;
    // Skips past the second apostrophe: "UTF-8''na%C3%AFve.txt" has apostrophes at 5 and 6,
    // leaving "na%C3%AFve.txt", which decodes to "naïve.txt".
    const qsizetype quote = joined.indexOf(QLatin1Char('\''), joined.indexOf(QLatin1Char('\'')) + 1);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(joined.mid(quote + 1).toLatin1()));
}

QList<QByteArray> headerLines(const QByteArray &raw)
{
    // Lines are split on '\n' alone, so each one keeps its '\r'; with no blank line, all of raw
    // counts as header.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    return (split < 0 ? raw : raw.left(split)).split('\n');
}

MimeEntity parseMime(const QByteArray &raw)
{
    MimeEntity e;
    // The body starts 4 bytes past the blank line; with no blank line the body is empty.
    const qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? raw : raw.left(split);
    QByteArray body = split < 0 ? QByteArray() : raw.mid(split + 4);
    QString last;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        // A line starting with a blank continues the previous header and is joined with one space;
        // before any header it falls through to the colon test.
        if ((l.startsWith(' ') || l.startsWith('\t')) && !last.isEmpty()) {
            e.headers[last] += ' ' + QString::fromUtf8(l.trimmed());
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        if (colon < 0)
            continue;
        last = QString::fromUtf8(l.left(colon)).trimmed().toLower();
        // A repeated header name overwrites the earlier value.
        e.headers[last] = QString::fromUtf8(l.mid(colon + 1)).trimmed();
    }
    const QString type = e.header("Content-Type");
    if (type.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)) {
        const auto m = QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?")).match(type);
        // The delimiter carries its leading CRLF, and prefixing CRLF to the body lets a delimiter
        // at the body's very start match too.
        const QByteArray delimiter = "\r\n--" + m.captured(1).toUtf8();
        const QByteArray text = "\r\n" + body;
        qsizetype at = text.indexOf(delimiter);
        while (at >= 0) {
            const qsizetype start = text.indexOf("\r\n", at + delimiter.size());
            // "--" right after a delimiter marks the closing delimiter; a delimiter with no line
            // end after it also ends the loop.
            if (text.mid(at + delimiter.size(), 2) == "--" || start < 0)
                break;
            const qsizetype next = text.indexOf(delimiter, start);
            // A part runs from after its delimiter line up to the next delimiter, whose CRLF
            // belongs to the delimiter; a part with no next delimiter runs to the end of the text.
            e.parts << parseMime(text.mid(start + 2, (next < 0 ? text.size() : next) - start - 2));
            at = next;
        }
        return e;
    }
    const QString encoding = e.header("Content-Transfer-Encoding").toLower();
    // Encodings other than base64 and quoted-printable keep the bytes as they are.
    if (encoding == QLatin1String("base64"))
        e.body = QByteArray::fromBase64(body);
    else if (encoding == QLatin1String("quoted-printable"))
        e.body = decodeQuotedPrintable(body);
    else
        e.body = body;
    return e;
}

} // namespace dk::test
