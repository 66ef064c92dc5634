#include "MimeReader.h"

#include <QRegularExpression>

namespace dk::test {

QByteArray decodeQuotedPrintable(const QByteArray &data)
{
    QByteArray out;
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (data[i] != '=') {
            out += data[i];
        } else if (data.mid(i + 1, 2) == "\r\n") {
            i += 2;
        } else {
            out += char(data.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return out;
}

MimeEntity parseMime(const QByteArray &raw)
{
    MimeEntity e;
    const qsizetype split = raw.indexOf("\r\n\r\n");
    const QByteArray head = split < 0 ? raw : raw.left(split);
    QByteArray body = split < 0 ? QByteArray() : raw.mid(split + 4);
    QString last;
    for (const QByteArray &line : head.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !last.isEmpty()) {
            e.headers[last] += ' ' + QString::fromUtf8(l.trimmed());
            continue;
        }
        const qsizetype colon = l.indexOf(':');
        if (colon < 0)
            continue;
        last = QString::fromUtf8(l.left(colon)).trimmed().toLower();
        e.headers[last] = QString::fromUtf8(l.mid(colon + 1)).trimmed();
    }
    const QString type = e.header("Content-Type");
    if (type.startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)) {
        const auto m = QRegularExpression(QStringLiteral("boundary=\"?([^\";]+)\"?")).match(type);
        const QByteArray delimiter = "\r\n--" + m.captured(1).toUtf8();
        const QByteArray text = "\r\n" + body;
        qsizetype at = text.indexOf(delimiter);
        while (at >= 0) {
            const qsizetype start = text.indexOf("\r\n", at + delimiter.size());
            if (text.mid(at + delimiter.size(), 2) == "--" || start < 0)
                break;
            const qsizetype next = text.indexOf(delimiter, start);
            e.parts << parseMime(text.mid(start + 2, (next < 0 ? text.size() : next) - start - 2));
            at = next;
        }
        return e;
    }
    const QString encoding = e.header("Content-Transfer-Encoding").toLower();
    if (encoding == QLatin1String("base64"))
        e.body = QByteArray::fromBase64(body);
    else if (encoding == QLatin1String("quoted-printable"))
        e.body = decodeQuotedPrintable(body);
    else
        e.body = body;
    return e;
}

} // namespace dk::test
