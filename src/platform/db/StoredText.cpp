/*
 * Holds database text either as a QString or as raw bytes tagged with their encoding inside a
 * QVariant, and converts between the two. storedText wraps the bytes, and the other helpers test a
 * variant, read its bytes, or re-encode them. Bytes already in the requested encoding are returned
 * untouched; otherwise they are decoded to a QString and encoded again. UTF-16 is handled one
 * 16-bit unit per byte pair, with no byte-order mark handling.
 */
#include "StoredText.h"

namespace dk::db {

QVariant storedText(QByteArray bytes, TextEncoding encoding)
{
    // Read as a QString where one is asked for (a name in a schema).
    static const bool readable = QMetaType::registerConverter<StoredText, QString>(
        [](const StoredText &t) { return decodedText(t.bytes, t.encoding); });
    Q_UNUSED(readable);
    return QVariant::fromValue(StoredText{std::move(bytes), encoding});
}

bool isStoredText(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<StoredText>();
}

bool isTextValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || isStoredText(v);
}

QByteArray textBytes(const QVariant &v)
{
    if (isStoredText(v))
        return v.value<StoredText>().bytes;
    // A QString, or any other variant, goes through toString() and then UTF-8.
    return v.toString().toUtf8();
}

QString encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf16le: return QStringLiteral("UTF-16le");
    case TextEncoding::Utf16be: return QStringLiteral("UTF-16be");
    case TextEncoding::Utf8: break;
    }
    return QStringLiteral("UTF-8");
}

TextEncoding textEncodingOf(const QVariant &v)
{
    return isStoredText(v) ? v.value<StoredText>().encoding : TextEncoding::Utf8;
}

QByteArray textBytes(const QVariant &v, TextEncoding encoding)
{
    if (isStoredText(v)) {
        const StoredText t = v.value<StoredText>();
        if (t.encoding == encoding)
            return t.bytes;
        // Otherwise the bytes are decoded and encoded again, so for example UTF-16le bytes asked
        // for as UTF-8 pass through decodedText and then toUtf8.
        return encodedText(decodedText(t.bytes, t.encoding), encoding);
    }
    return encodedText(v.toString(), encoding);
}

QByteArray encodedText(const QString &text, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    const bool little = encoding == TextEncoding::Utf16le;
    // Each unit takes two bytes: 'a' (0x0061) becomes 61 00 in UTF-16le and 00 61 in UTF-16be.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        out[2 * i + (little ? 0 : 1)] = char(u & 0xff);
        out[2 * i + (little ? 1 : 0)] = char(u >> 8);
    }
    return out;
}

QString decodedText(const QByteArray &bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return QString::fromUtf8(bytes);
    const bool little = encoding == TextEncoding::Utf16le;
    // Integer division drops a trailing odd byte, so 5 bytes give 2 characters.
    QString out(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto lo = quint8(bytes.at(2 * i + (little ? 0 : 1))), hi = quint8(bytes.at(2 * i + (little ? 1 : 0)));
        out[i] = QChar(char16_t(lo | (hi << 8)));
    }
    return out;
}

} // namespace dk::db
