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

} // namespace dk::test
