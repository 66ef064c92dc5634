#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QVariant>

namespace dk::db {

// A text value as the engine keeps it: its bytes as they lie in the file,
// never decoded. The program's own texts are QStrings; a text read from a
// file's pages or rows that are copied as they are is held as its bytes,
// so that text that is not UTF-8 (or holds a zero byte) goes back into a
// file exactly as it was. It reads as a QString where one is asked for.
struct StoredText {
    QByteArray bytes;
    friend bool operator==(const StoredText &a, const StoredText &b) { return a.bytes == b.bytes; }
};

// A value that holds text bytes as the engine keeps them.
QVariant storedText(QByteArray bytes);
bool isStoredText(const QVariant &v);
// Whether a value is a text, as the program holds one or as the engine keeps one.
bool isTextValue(const QVariant &v);
// The bytes the engine keeps for a text value: a stored text's own, a
// QString's UTF-8.
QByteArray textBytes(const QVariant &v);

} // namespace dk::db

Q_DECLARE_TYPEINFO(dk::db::StoredText, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(dk::db::StoredText)
