/*
 * Builds the wire form of an e-mail message from a MailMessage, and reads files into MailPart
 * attachments. toMime writes the top header fields through HeaderField, then hands the message
 * entity or each part to entityText. entityText picks the Content-Type default and the transfer
 * encoding from the content and the entity's declared encoding, then encodes the body as base64,
 * CR LF lines or quoted-printable. The To field, envelopeRecipients and addressFault each parse
 * the same recipients text with parseRecipients.
 */
#include "MailMessage.h"
#include "MailAddresses.h"
#include "MailHeaders.h"

#include "platform/files/FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace dk::shell {

namespace {

const QByteArray CRLF("\r\n");

// False on a NUL byte, a byte above 127 or a line longer than 998 bytes. A CR counts toward the
// length and only LF resets it, so 999 bytes between two LFs give false.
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
    // CR LF, a lone CR and a lone LF each become one CR LF, so "a\r\nb\rc\nd" gives
    // "a\r\nb\r\nc\r\nd"; the LF of a pair is skipped by advancing i.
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

// 100 bytes give 136 base64 characters, set as a line of 76 and one of 60, each ending CR LF;
// empty data gives no line at all.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + CRLF;
    return out;
}

// With no type set, the default is split at blanks, so "text/plain; charset=us-ascii" is set as
// the tokens "text/plain;" and "charset=us-ascii". Otherwise it is type "/" subtype, with subtype
// "plain" when empty.
QByteArray contentTypeLine(const MailEntity &e, const QByteArray &defaultType)
{
    HeaderField f("Content-Type");
    if (e.contentType.isEmpty()) {
        // The default type comes with its parameter.
        for (const QByteArray &piece : defaultType.split(' '))
            f.token(piece);
    } else {
        f.token((e.contentType + '/' + (e.subtype.isEmpty() ? QStringLiteral("plain") : e.subtype)).toLatin1());
    }
    if (!e.typeParameters.isEmpty())
        f.append(';').token(withoutLineBreaks(e.typeParameters).toLatin1());
    if (!e.name.isEmpty())
        f.parameter("name", e.name);
    return f.toBytes();
}

// Headers and body of one entity (the message or a part).
QByteArray entityText(const MailEntity &e, const QByteArray &content, bool isText)
{
    QByteArray head;
    QByteArray body;
    const QString declared = e.transferEncoding.toLower();
    // Base64 when the entity declares x-uuencode, or when non-text content is not 7-bit clean;
    // text content takes the other branch unless it declares x-uuencode.
    if (declared == QLatin1String("x-uuencode") || (!isText && !sevenBitClean(content))) {
        // The octet-stream default applies only when the entity names no type, so an image part
        // keeps its own image type.
        head += contentTypeLine(e, "application/octet-stream");
        head += "Content-Transfer-Encoding: base64" + CRLF;
        body = base64Lines(content);
    } else {
        const bool clean = sevenBitClean(content);
        QByteArray defaultType = clean ? "text/plain; charset=us-ascii" : "text/plain; charset=utf-8";
        head += contentTypeLine(e, defaultType);
        if (clean) {
            // Clean content keeps its declared encoding, lowercased, or 7bit when none is
            // declared.
            head += "Content-Transfer-Encoding: " + (declared.isEmpty() ? QByteArray("7bit") : declared.toUtf8()) + CRLF;
            body = crlfLines(content);
        } else {
            // Content that is not clean goes quoted-printable, whatever encoding the entity
            // declares.
            head += "Content-Transfer-Encoding: quoted-printable" + CRLF;
            body = quotedPrintable(content);
        }
    }
    // The filename parameter is written only inside this field, so a file name with no disposition
    // is not sent here.
    if (!e.disposition.isEmpty()) {
        HeaderField f("Content-Disposition");
        f.token(withoutLineBreaks(e.disposition).toLatin1());
        if (!e.fileName.isEmpty())
            f.parameter("filename", e.fileName);
        head += f.toBytes();
    }
    // The empty line ends the entity's header block.
    return head + CRLF + body;
}

QByteArray addressToken(const QString &address)
{
    return '<' + withoutLineBreaks(address).toUtf8() + '>';
}

QByteArray fromLine(const QString &name, const QString &address)
{
    HeaderField f("From");
    f.phrase(name).token(addressToken(address));
    return f.toBytes();
}

// "Sender: "name"<address>", the form the program has always sent.
QByteArray senderField(const QString &name, const QString &address)
{
    HeaderField f("Sender");
    const QString n = withoutLineBreaks(name);
    if (isPlainHeaderText(n)) {
        // Quoted name and address form one token with no blank between, so a fold can never
        // separate them.
        f.token(quotedString(n) + addressToken(address));
    } else {
        f.phrase(n).token(addressToken(address));
    }
    return f.toBytes();
}

// The recipients as typed, one entry after another, folded between them.
QByteArray toLine(const QString &recipients)
{
    HeaderField f("To");
    const QList<MailRecipient> list = parseRecipients(recipients);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const MailRecipient &r = list[i];
        // A bracketed entry keeps its display name and only its first address; any other entry
        // goes out as its typed text.
        if (r.bracketed && !r.addresses.isEmpty())
            f.phrase(r.name).token(addressToken(r.addresses.value(0)));
        else
            f.text(r.typed);
        // A comma after every entry but the last, so folds fall between entries.
        if (i + 1 < list.size())
            f.append(',');
    }
    return f.toBytes();
}

} // namespace

QStringList MailMessage::envelopeRecipients() const
{
    QStringList out;
    // An entry with a fault adds no address here; addressFault reports it instead.
    for (const MailRecipient &r : parseRecipients(recipients))
        if (r.fault.isEmpty())
            out << r.addresses;
    return out;
}

QString MailMessage::addressFault() const
{
    // The sender is checked before any recipient, and only the first fault found is returned.
    const QString sender = senderAddressFault(senderAddress);
    if (!sender.isEmpty())
        return sender;
    for (const MailRecipient &r : parseRecipients(recipients))
        if (!r.fault.isEmpty())
            return r.fault;
    return {};
}

QByteArray MailMessage::toMime(const QDateTime &date) const
{
    QByteArray m;
    m += fromLine(senderName, senderAddress);
    if (senderLine)
        m += senderField(senderName, senderAddress);
    m += toLine(recipients);
    m += HeaderField("Subject").text(subject).toBytes();
    m += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + CRLF;
    if (!messageId.isEmpty())
        m += "Message-ID: <" + withoutLineBreaks(messageId).toUtf8() + ">" + CRLF;
    m += "MIME-Version: 1.0" + CRLF;
    // Extra lines are neither folded nor encoded; only their line breaks become blanks.
    for (const QString &line : extraHeaders)
        m += withoutLineBreaks(line).toUtf8() + CRLF;
    if (!isMultipart())
        return m + entityText(entity, bodyText.toUtf8(), true);

    // This line takes the boundary only from entity.typeParameters, while the delimiters below use
    // boundary; both must name the same string for a reader to find the parts.
    m += contentTypeLine(entity, "multipart/mixed");
    m += CRLF;
    // Text before the first delimiter is the multipart preamble.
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
    // The file may be the shop's own database, open in the engine: it is
    // read through the engine's descriptor then (one of ours, closed, would
    // drop the engine's locks on it). Never waiting on a FIFO.
    files::FileBytes f;
    // The system's words, or what stands under the name when it is no file.
    const auto failure = [&f] {
        // EINVAL and EBUSY give FileBytes' own explanation; any other error number gives the
        // system's text for it.
        return (f.error() == EINVAL || f.error() == EBUSY ? f.why() : QString::fromLocal8Bit(std::strerror(f.error()))).toStdString();
    };
    if (!f.open(path))
        throw std::runtime_error(failure());
    QByteArray data;
    // Reads 1 MiB blocks until a read returns none; the error is checked once after the loop, so a
    // failure that ends it early still throws.
    for (QByteArray block; !(block = f.read(1 << 20)).isEmpty();)
        data += block;
    if (f.error() != 0)
        throw std::runtime_error(failure());

    // The recipient learns the file's name, never the folders it is kept in.
    QString name = QFileInfo(title).fileName();
    if (name.isEmpty())
        name = QFileInfo(path).fileName();
    // The extension runs from the first dot: "a.tar.zip" gives ".tar.zip" and falls to the last
    // branch, while "PIC.JPG" gives ".jpg".
    const int dot = name.indexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toLower();
    MailPart part;
    part.content = data;
    MailEntity &e = part.entity;
    // Every branch but .txt keeps x-uuencode, so entityText sends those parts as base64.
    e.transferEncoding = QStringLiteral("x-uuencode");
    e.fileName = name;
    if (ext == QLatin1String(".zip")) {
        e.contentType = QStringLiteral("application");
        e.subtype = QStringLiteral("x-zip-compressed");
        e.name = name;
        e.disposition = QStringLiteral("attachment");
    } else if (ext == QLatin1String(".txt")) {
        e.contentType = QStringLiteral("text");
        e.subtype = QStringLiteral("plain");
        e.typeParameters = QStringLiteral("charset=us-ascii");
        e.transferEncoding = QStringLiteral("7bit");
        e.disposition = QStringLiteral("inline");
        // As text, the part is never base64-encoded; content that is not 7-bit clean goes
        // quoted-printable instead.
        part.isText = true;
    } else if (ext == QLatin1String(".gif") || ext == QLatin1String(".bmp") || ext == QLatin1String(".jpg")) {
        e.contentType = QStringLiteral("image");
        // The extension without its dot: ".bmp" gives "bmp".
        e.subtype = ext.mid(1);
        e.disposition = QStringLiteral("inline");
    } else {
        e.contentType = QStringLiteral("application");
        e.subtype = QStringLiteral("octet-stream");
        e.disposition = QStringLiteral("attachment");
    }
    return part;
}

QByteArray quotedPrintable(const QByteArray &data)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    int column = 0;
    auto put = [&](const QByteArray &token) {
        // A token is never split: at column 74, "=E9" would reach 77, so a soft break comes first.
        // The limit 75 leaves room for the break's "=".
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
        // Printable ASCII other than "=", plus blank and tab, goes literally; every other byte as
        // "=" and two upper-case hex digits.
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t')
            put(QByteArray(1, char(c)));
        else
            put(QByteArray("=") + hex[c >> 4] + hex[c & 15]);
    }
    // A blank or tab ending the data gets a soft break after it, so it is not the last character.
    if (out.endsWith(' ') || out.endsWith('\t'))
        out += "=" + CRLF;
    return out;
}

} // namespace dk::shell
