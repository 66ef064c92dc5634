#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

namespace dk::test {

// A received message taken apart: headers (names in lower case, folded lines
// joined), the body decoded by its transfer encoding, and the parts of a
// multipart body.
struct MimeEntity {
    QMap<QString, QString> headers;
    QByteArray body;
    QList<MimeEntity> parts;
    QString header(const QString &name) const { return headers.value(name.toLower()); }
};

MimeEntity parseMime(const QByteArray &raw);
QByteArray decodeQuotedPrintable(const QByteArray &data);

// A header value with its RFC 2047 encoded words decoded; the blanks
// between two encoded words are dropped, as a mail reader drops them.
QString decodeWords(const QString &value);
// A parameter of a header value ("filename", "name"): plain, quoted, or in
// RFC 2231 form with its numbered sections joined and percent-decoded.
QString headerParameter(const QString &value, const QString &name);
// The header section of a raw message (up to the first empty line), line by line.
QList<QByteArray> headerLines(const QByteArray &raw);

} // namespace dk::test
