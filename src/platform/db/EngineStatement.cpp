/*
 * Binds program values to engine statements by their stored kind, and runs a statement prepared
 * once on the Database's own engine handle; each exec resets, clears old bindings, binds, steps
 * once and resets again, and every failure comes back as DbError with the handle's last words and
 * code.
 */
#include "EngineStatement.h"

#include "Database.h"
#include "EngineCause.h"
#include "EngineHandle.h"
#include "StoredText.h"
#include "Values.h"

namespace dk::db {

DbError engineError(sqlite3 *s)
{
    // Words and code are both read off the handle, so this is called right after the failing call.
    return withSystemCause(DbError::fromSqlite(QString::fromUtf8(sqlite3_errmsg(s)), sqlite3_errcode(s)), s, sqlite3_errcode(s));
}

void bindValues(sqlite3 *s, sqlite3_stmt *st, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant v = toStorage(params[i]);
        int rc = SQLITE_OK;
        if (isNull(v)) {
            rc = sqlite3_bind_null(st, i + 1);
        } else if (isStoredText(v)) {
            // Bytes as the engine kept them, valid in their encoding or not.
            // The engine takes a byte-order mark off the front of a text
            // given in UTF-16: one goes before it, so that a mark the text
            // itself begins with stays.
            const StoredText t = v.value<StoredText>();
            const TextEncoding e = t.encoding;
            // Example: UTF-16LE text that starts with its own mark is bound as mark, mark, text,
            // and the engine drops only the first.
            const QByteArray bytes = e == TextEncoding::Utf8 ? t.bytes : encodedText(QString(QChar(0xFEFF)), e) + t.bytes;
            rc = sqlite3_bind_text64(st, i + 1, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT,
                                     e == TextEncoding::Utf16le ? SQLITE_UTF16LE : e == TextEncoding::Utf16be ? SQLITE_UTF16BE : SQLITE_UTF8);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Char:
            case QMetaType::UChar:
                // Each listed kind fits the engine's 64-bit integer; a kind not listed here goes
                // on as text below.
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(st, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw engineError(s);
    }
}


EngineStatement::EngineStatement(Database &db, const QString &sql) : m_db(engineHandle(db.connection()))
{
    if (!m_db)
        throw DbError(err::General, QStringLiteral("The database driver gives no direct use of its statements."));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw engineError(m_db);
}

EngineStatement::~EngineStatement()
{
    sqlite3_finalize(m_stmt);
}

// The moved-from object is left with a null statement, and finalizing a null statement does
// nothing.
EngineStatement::EngineStatement(EngineStatement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

int EngineStatement::exec(const QVariantList &params)
{
    // Clearing sets every parameter to Null, so one that params does not cover never keeps a value
    // from an earlier exec.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    bindValues(m_db, m_stmt, params);
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        const DbError e = engineError(m_db);
        // The error is taken before this reset, so its words are the step's.
        sqlite3_reset(m_stmt);
        throw e;
    }
    sqlite3_reset(m_stmt);
    // Only one step runs, so a statement giving rows yields just its first; the count is the
    // engine's for the last completed write on the connection.
    return sqlite3_changes(m_db);
}

} // namespace dk::db
