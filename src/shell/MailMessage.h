#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace dk::shell {

// Content fields of the message itself or of one of its parts. An empty
// field is not set.
struct MailEntity {
    QString contentType;       // "multipart", "text", "application", "image"
    QString subtype;           // "mixed", "plain", "octet-stream", ...
    QString typeParameters;    // a plain parameter: "boundary=...", "charset=us-ascii"
    QString name;              // the content type's "name" parameter: a file name
    QString transferEncoding;  // "7bit", "x-uuencode"
    QString disposition;       // "attachment", "inline"
    QString fileName;          // the disposition's "filename" parameter
};

struct MailPart {
    MailEntity entity;
    QByteArray content;        // a file taken into the part, or the part's body text
    bool isText = false;       // content is body text rather than a file
};

// A message as the e-mail view builds it, field by field, and its wire form.
class MailMessage {
public:
    QString recipients;        // as typed: addresses separated by commas or semicolons
    QString subject;
    QString senderName;
    QString senderAddress;
    bool senderLine = false;   // a "Sender:" line repeats the sender as "\"name\"<address>"
    QString messageId;
    QStringList extraHeaders;  // whole header lines, "X-Mailer: Dizur"
    QString bodyText;          // the message's own body text
    MailEntity entity;
    QString boundary;
    QList<MailPart> parts;

    bool isMultipart() const { return entity.contentType.compare(QLatin1String("multipart"), Qt::CaseInsensitive) == 0; }

    // The addresses among the recipients text; empty when it holds none.
    QStringList envelopeRecipients() const;
    // Why the message cannot be sent as its addresses stand (the sender
    // address, then each recipient, see parseRecipients); empty when it can.
    QString addressFault() const;

    // The message in its wire form, lines ending in CR LF. Attachments
    // marked "x-uuencode" travel base64-encoded; a text that is not 7-bit
    // clean travels quoted-printable; header values lose any line break.
    // Header lines are folded and non-ASCII text encoded (see HeaderField).
    QByteArray toMime(const QDateTime &date) const;
};

// The part a file becomes, chosen by the extension of its title (from the
// first "." on, without regard to case): ".zip", ".txt", ".gif"/".bmp"/".jpg",
// or any other. The part names the file by its title's file name alone,
// never by the folders it is kept in. Reads the file; throws
// std::runtime_error when it cannot.
MailPart attachmentPart(const QString &path, const QString &title);

// Quoted-printable form of bytes, with soft line breaks at 76 characters.
QByteArray quotedPrintable(const QByteArray &data);

} // namespace dk::shell
