#include "MailMessage.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace dk::shell {

namespace {

const QByteArray CRLF("\r\n");

// A header value on one line.
QByteArray headerValue(const QString &value)
{
    QString v = value;
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v.toUtf8();
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 126)
            return false;
    return true;
}

// A text header: non-ASCII text goes out as an encoded word.
QByteArray textHeader(const QString &value)
{
    const QByteArray v = headerValue(value);
    if (isAscii(QString::fromUtf8(v)))
        return v;
    return "=?UTF-8?B?" + v.toBase64() + "?=";
}

bool sevenBitClean(const QByteArray &data)
{
    int lineLength = 0;
    for (char ch : data) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0 || c > 127)
            return false;
        if (c == '\n') {
            lineLength = 0;
        } else if (++lineLength > 998) {
            return false;
        }
    }
    return true;
}

// Line ends as CR LF.
QByteArray crlfLines(const QByteArray &data)
{
    QByteArray out;
    out.reserve(data.size() + data.size() / 40);
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '\r') {
            out += CRLF;
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += CRLF;
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + CRLF;
    return out;
}

QByteArray contentTypeLine(const MailEntity &e, const QByteArray &defaultType)
{
    QByteArray type = e.contentType.isEmpty() ? defaultType : (e.contentType + '/' + (e.subtype.isEmpty() ? QStringLiteral("plain") : e.subtype)).toUtf8();
    if (!e.typeParameters.isEmpty())
        type += "; " + headerValue(e.typeParameters);
    return "Content-Type: " + type + CRLF;
}

// Headers and body of one entity (the message or a part).
QByteArray entityText(const MailEntity &e, const QByteArray &content, bool isText)
{
    QByteArray head;
    QByteArray body;
    const QString declared = e.transferEncoding.toLower();
    if (declared == QLatin1String("x-uuencode") || (!isText && !sevenBitClean(content))) {
        head += contentTypeLine(e, "application/octet-stream");
        head += "Content-Transfer-Encoding: base64" + CRLF;
        body = base64Lines(content);
    } else {
        const bool clean = sevenBitClean(content);
        QByteArray defaultType = clean ? "text/plain; charset=us-ascii" : "text/plain; charset=utf-8";
        head += contentTypeLine(e, defaultType);
        if (clean) {
            head += "Content-Transfer-Encoding: " + (declared.isEmpty() ? QByteArray("7bit") : declared.toUtf8()) + CRLF;
            body = crlfLines(content);
        } else {
            head += "Content-Transfer-Encoding: quoted-printable" + CRLF;
            body = quotedPrintable(content);
        }
    }
    if (!e.disposition.isEmpty())
        head += "Content-Disposition: " + headerValue(e.disposition) + CRLF;
    return head + CRLF + body;
}

QString quoted(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    q.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

QStringList MailMessage::envelopeRecipients() const
{
    static const QRegularExpression address(QStringLiteral("[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?"));
    QStringList out;
    auto it = address.globalMatch(recipients);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

QByteArray MailMessage::toMime(const QDateTime &date) const
{
    QByteArray m;
    m += "From: " + headerValue(sender) + CRLF;
    if (!secondSender.isEmpty())
        m += "Sender: " + headerValue(secondSender) + CRLF;
    m += "To: " + headerValue(recipients) + CRLF;
    m += "Subject: " + textHeader(subject) + CRLF;
    m += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + CRLF;
    if (!messageId.isEmpty())
        m += "Message-ID: <" + headerValue(messageId) + ">" + CRLF;
    m += "MIME-Version: 1.0" + CRLF;
    for (const QString &line : extraHeaders)
        m += headerValue(line) + CRLF;
    if (!isMultipart())
        return m + entityText(entity, bodyText.toUtf8(), true);

    m += contentTypeLine(entity, "multipart/mixed");
    m += CRLF;
    m += crlfLines(bodyText.toUtf8());
    // The line break in front of each delimiter belongs to the delimiter.
    const QByteArray b = boundary.toUtf8();
    for (const MailPart &p : parts)
        m += CRLF + "--" + b + CRLF + entityText(p.entity, p.content, p.isText);
    m += CRLF + "--" + b + "--" + CRLF;
    return m;
}

MailPart attachmentPart(const QString &path, const QString &title)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw std::runtime_error(f.errorString().toStdString());

    const int dot = title.indexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : title.mid(dot).toLower();
    MailPart part;
    part.content = data;
    MailEntity &e = part.entity;
    e.transferEncoding = QStringLiteral("x-uuencode");
    if (ext == QLatin1String(".zip")) {
        e.contentType = QStringLiteral("application");
        e.subtype = QStringLiteral("x-zip-compressed");
        e.typeParameters = QStringLiteral("name=") + quoted(path);
        e.disposition = QStringLiteral("attachment; filename=") + quoted(title);
    } else if (ext == QLatin1String(".txt")) {
        e.contentType = QStringLiteral("text");
        e.subtype = QStringLiteral("plain");
        e.typeParameters = QStringLiteral("charset=us-ascii");
        e.transferEncoding = QStringLiteral("7bit");
        e.disposition = QStringLiteral("inline; filename=") + quoted(path);
        part.isText = true;
    } else if (ext == QLatin1String(".gif") || ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg")) {
        e.contentType = QStringLiteral("image");
        e.subtype = ext.mid(1);
        e.disposition = QStringLiteral("inline; filename=") + quoted(title);
    } else {
        e.contentType = QStringLiteral("application");
        e.subtype = QStringLiteral("octet-stream");
        e.disposition = QStringLiteral("attachment; filename=") + quoted(title);
    }
    return part;
}

QByteArray quotedPrintable(const QByteArray &data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int column = 0;
    auto put = [&](const QByteArray &token) {
        if (column + token.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += token;
        column += int(token.size());
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
            continue; // the LF that follows ends the line
        if (c == '\n' || c == '\r') {
            // A blank or tab before a line end is encoded so that it survives.
            if (out.endsWith(' ') || out.endsWith('\t')) {
                const char last = out.back();
                out.chop(1);
                --column;
                put(QByteArray("=") + hex[last >> 4] + hex[last & 15]);
            }
            out += CRLF;
            column = 0;
            continue;
        }
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t')
            put(QByteArray(1, char(c)));
        else
            put(QByteArray("=") + hex[c >> 4] + hex[c & 15]);
    }
    if (out.endsWith(' ') || out.endsWith('\t'))
        out += "=" + CRLF;
    return out;
}

} // namespace dk::shell
