/*
 * Runs one statement straight on the engine's handle and hands each result row to a callback as a
 * ScanRow. The ScanRow calls the sqlite3 column functions on that statement, so it is valid only
 * inside the callback for its row. text() gives UTF-8. value() and digest() read texts in the
 * file's own encoding.
 */
#include "Database.h"
#include "EngineHandle.h"
#include "StoredText.h"
#include "ValueDigest.h"
#include "Values.h"

#include "platform/text/Numbers.h"

#include <sqlite3.h>

#include <algorithm>

namespace dk::db {

int ScanRow::size() const
{
    return sqlite3_column_count(m_stmt);
}

bool ScanRow::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QByteArrayView ScanRow::text(int column) const
{
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // The byte count is asked after the text, so it counts the converted UTF-8 bytes; Null gives a
    // null pointer and an empty view.
    return bytes ? QByteArrayView(bytes, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QByteArrayView ScanRow::storedBytes(int column) const
{
    if (m_encoding == TextEncoding::Utf8)
        return text(column);
    // The engine gives a text in the encoding asked for: the file's own, as it is.
    sqlite3_value *v = sqlite3_column_value(m_stmt, column);
    const void *bytes = m_encoding == TextEncoding::Utf16le ? sqlite3_value_text16le(v) : sqlite3_value_text16be(v);
    // sqlite3_value_bytes16 follows the 16-bit conversion, so it counts bytes of that form.
    return bytes ? QByteArrayView(static_cast<const char *>(bytes), sqlite3_value_bytes16(v)) : QByteArrayView();
}

double ScanRow::number(int column) const
{
    // A stored text is read by its leading number, as readDouble reads it.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_TEXT)
        return text::leadingNumberOf(text(column)).value_or(0.0);
    return sqlite3_column_double(m_stmt, column);
}

qint64 ScanRow::integer(int column) const
{
    if (sqlite3_column_type(m_stmt, column) == SQLITE_TEXT)
        return qint64(std::clamp(number(column), -9.0e18, 9.0e18));
    // Other types use the engine's own conversion, which gives 0 for Null.
    return sqlite3_column_int64(m_stmt, column);
}

quint32 ScanRow::digest(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return digest::ofNull();
    case SQLITE_INTEGER:
        return digest::ofInteger(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return digest::ofReal(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        // A zero-length blob may come back as a null pointer; its length is then taken as 0.
        return digest::ofBlob(QByteArrayView(bytes, bytes ? sqlite3_column_bytes(m_stmt, column) : 0));
    }
    default:
        // Text is digested by its stored bytes, not by its UTF-8 form.
        return digest::ofText(storedBytes(column));
    }
}

QVariant ScanRow::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    case SQLITE_BLOB: {
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(bytes, bytes ? sqlite3_column_bytes(m_stmt, column) : 0);
    }
    default:
        return storedText(storedBytes(column).toByteArray(), m_encoding);
    }
}

void Database::scan(const QString &sql, const QVariantList &params, const std::function<bool(const ScanRow &)> &visit)
{
    if (!isOpen())
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
    sqlite3 *s = engineHandle(connection());
    if (!s)
        throw DbError(err::General, QStringLiteral("The database driver gives no direct read of its rows."));
    // The encoding is read once, before the loop, and every row reads its texts by it.
    const TextEncoding encoding = textEncoding();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(s, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw engineError(s);
    // The guard finalizes the statement on every way out: the end of rows, a callback that stops,
    // or an error thrown while binding, stepping or visiting.
    struct Finalize {
        sqlite3_stmt *st;
        ~Finalize() { sqlite3_finalize(st); }
    } finalize{st};
    bindValues(s, st, params);
    ScanRow row;
    row.m_stmt = st;
    row.m_encoding = encoding;
    // A callback returning false ends the scan early; any step result other than a row or the end
    // throws.
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            return;
        if (rc != SQLITE_ROW)
            throw engineError(s);
        if (!visit(row))
            return;
    }
}

} // namespace dk::db
