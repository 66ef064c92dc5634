#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace dk::db {

// How a database file keeps its texts: one encoding for the whole file, set
// with its first table (the engine's own numbers, as the file's header
// holds them).
enum class TextEncoding : quint8 { Utf8 = 1, Utf16le = 2, Utf16be = 3 };
// The engine's name of an encoding ("UTF-8", "UTF-16le", "UTF-16be"), as
// its encoding setting takes and gives it.
QString encodingName(TextEncoding encoding);

// A text value as the engine keeps it: its bytes as they lie in the file,
// in the file's encoding, never decoded. The program's own texts are
// QStrings; a text read from a file's pages or rows that are copied as they
// are is held as its bytes, so that text that is not valid in its encoding
// (or holds a zero byte, or begins with a byte-order mark) goes back into a
// file of that encoding exactly as it was. It reads as a QString where one
// is asked for.
struct StoredText {
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Utf8;
    friend bool operator==(const StoredText &a, const StoredText &b) { return a.bytes == b.bytes && a.encoding == b.encoding; }
};

// A value that holds text bytes as the engine keeps them.
QVariant storedText(QByteArray bytes, TextEncoding encoding = TextEncoding::Utf8);
bool isStoredText(const QVariant &v);
// Whether a value is a text, as the program holds one or as the engine keeps one.
bool isTextValue(const QVariant &v);
// The bytes the engine keeps for a text value: a stored text's own (in its
// encoding), a QString's UTF-8.
QByteArray textBytes(const QVariant &v);
// The encoding of those bytes.
TextEncoding textEncodingOf(const QVariant &v);
// The bytes of a text value in an encoding: a stored text of that encoding
// as it is, any other text as the engine converts it.
QByteArray textBytes(const QVariant &v, TextEncoding encoding);
// A text in an encoding, and back, unit for unit (a byte-order mark is a
// character like any other; a last odd byte of UTF-16 is no character).
QByteArray encodedText(const QString &text, TextEncoding encoding);
QString decodedText(const QByteArray &bytes, TextEncoding encoding);

} // namespace dk::db

Q_DECLARE_TYPEINFO(dk::db::StoredText, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(dk::db::StoredText)
