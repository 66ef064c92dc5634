#pragma once

#include "StoredText.h"

#include <QByteArrayView>
#include <QVariant>
#include <QtGlobal>

struct sqlite3_stmt;

namespace dk::db {

// The current row of a scan. Its values are read in place, without copies,
// and are good only until the next row: texts are UTF-8 bytes.
class ScanRow {
public:
    int size() const;
    bool isNull(int column) const;
    QByteArrayView text(int column) const; // empty for Null, and null (isNull()) only for Null
    // Numbers: 0 for Null; a text is read by its leading number (readDouble).
    double number(int column) const;
    qint64 integer(int column) const;      // the whole part, toward zero
    // The value's digest, as valueDigest gives it for the same value read
    // into the program (a text by its bytes in the file's encoding).
    quint32 digest(int column) const;
    // The value as the engine keeps it, copied out: a whole number, a real,
    // a text as its bytes in the file's encoding (StoredText), a blob, or
    // Null. Bound again by an EngineStatement (or a scan), it is the same
    // value, byte for byte.
    QVariant value(int column) const;

private:
    friend class Database;
    // A text's bytes as the file keeps them.
    QByteArrayView storedBytes(int column) const;

    sqlite3_stmt *m_stmt = nullptr;
    TextEncoding m_encoding = TextEncoding::Utf8;
};

} // namespace dk::db
