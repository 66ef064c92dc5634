/*
 * Carries rows read from a damaged file's pages into one table of the copy. makeCopyTable makes
 * the table, reads its layout, and fills the quoted column names and text flags from that layout.
 * After that, queue gathers rows of one width into full batches for a multi-row INSERT. flush must
 * be called after the table's last row is queued, and sends any shorter remainder row by row
 * through insert. Each row is first checked against the layout by fits, and every row not written
 * reaches the caller's refused callback.
 */
#include "SalvageCopy.h"

#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/StoredText.h"
#include "platform/db/SqlNames.h"

namespace dk {

using namespace db;

bool isIntegerValue(const QVariant &v) { return v.typeId() == QMetaType::LongLong; }

namespace {

// Whether a column of this declared type keeps only text, blobs and Null:
// the engine stores any number given to such a column as text.
bool keepsText(const QString &declared)
{
    // A type naming INT is numeric even if it also says CHAR, so "VARCHAR(10)" keeps text and
    // "CHARINT" does not.
    const QString t = sqlNameKey(declared);
    return !t.contains(QLatin1String("INT")) &&
           (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")));
}

} // namespace

bool CopyTable::fits(const QVariantList &values) const
{
    // An empty row cannot be a record, and a row wider than the layout holds values that no column
    // takes.
    if (values.isEmpty() || values.size() > layout.width())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        const int column = columnAt(int(i));
        if (column == layout.rowidColumn) {
            if (!v.isNull())
                return false;
        } else if (v.isNull() ? layout.required.at(column)
                              : textColumns.at(column) && !isTextValue(v) && v.typeId() != QMetaType::QByteArray) {
            return false;
        }
    }
    return true;
}

QVector<int> CopyTable::writtenPositions(int width) const
{
    QVector<int> out;
    // Stops at the layout's width too, so columnAt is never asked for a position past the record.
    for (int p = 0; p < width && p < layout.width(); ++p)
        if (written(columnAt(p)))
            out << p;
    return out;
}

QString CopyTable::writtenColumns(bool withRowid) const
{
    QStringList list;
    if (withRowid)
        list << rowid();
    for (int c = 0; c < columns.size(); ++c)
        if (written(c))
            list << columns.at(c);
    return list.join(QLatin1Char(','));
}

void CopyTable::bind(QVariantList &out, qint64 rowid, const QVariantList &values) const
{
    // The row id goes first, matching the column list that insertSql builds.
    out << rowid;
    for (qsizetype p = 0; p < values.size(); ++p)
        if (written(columnAt(int(p))))
            out << values.at(p);
}

QString CopyTable::insertSql(int width, int rows, bool orIgnore) const
{
    QStringList list{rowid()};
    for (const int p : writtenPositions(width))
        list << columns.at(columnAt(p));
    // One group of placeholders per row: a row id plus two written columns, for two rows, gives
    // two groups of three.
    const QString one = QStringLiteral("(") + placeholders(int(list.size())) + QStringLiteral(")");
    return (orIgnore ? QStringLiteral("INSERT OR IGNORE INTO main.") : QStringLiteral("INSERT INTO main.")) + schema_sql::quoteIdent(name) +
           QStringLiteral(" (") + list.join(',') + QStringLiteral(") VALUES ") + QStringList(QList<QString>(rows, one)).join(QLatin1Char(','));
}

// Each row binds at most width+1 values, so rows×(width+1) stays within 990: width 4 gives 990/5 =
// 198 rows, width 1 is capped at 200, and a width above 989 still gets one row.
int CopyTable::batchRows(int width) const
{
    // Within the engine's least limit of bound values in one statement.
    return std::max(1, std::min(200, 990 / (width + 1)));
}

bool CopyTable::insert(Database &dst, qint64 rowid, const QVariantList &values)
{
    if (!numbered() || !fits(values))
        return false;
    const int n = int(values.size());
    auto it = inserts.find(n);
    // Statements are prepared once per width and kept. Because of OR IGNORE, a row id the table
    // already holds changes nothing, so exec returns 0 and the row counts as refused.
    if (it == inserts.end())
        it = inserts.try_emplace(n, dst, insertSql(n, 1, true)).first;
    QVariantList bound;
    bind(bound, rowid, values);
    try {
        return it->second.exec(bound) > 0;
    } catch (const DbError &e) {
        // Errors go through rethrowSystemCause, and any error that it lets pass counts as the
        // table refusing the row.
        rethrowSystemCause(e);
        return false;
    }
}

void CopyTable::queue(Database &dst, qint64 rowid, QVariantList values, const Refused &refused)
{
    if (!numbered() || !fits(values)) {
        refused(rowid, values);
        return;
    }
    // A batch statement has one width, so rows of a new width first push out the rows waiting.
    if (!m_waiting.empty() && m_waiting.front().second.size() != values.size())
        flush(dst, refused);
    m_waiting.emplace_back(rowid, std::move(values));
    if (int(m_waiting.size()) >= batchRows(int(m_waiting.front().second.size())))
        flush(dst, refused);
}

void CopyTable::flush(Database &dst, const Refused &refused)
{
    if (m_waiting.empty())
        return;
    const int n = int(m_waiting.front().second.size());
    // Only a full batch matches the prepared multi-row statement. A shorter remainder, left by a
    // width change or the table's end, goes row by row.
    if (int(m_waiting.size()) == batchRows(n)) {
        // A statement that fails takes back all it did.
        auto it = batches.find(n);
        if (it == batches.end())
            it = batches.try_emplace(n, dst, insertSql(n, batchRows(n), false)).first;
        // This is a plain INSERT, so one row id already held fails the whole batch, which is then
        // retried row by row below.
        QVariantList all;
        for (const auto &[rowid, values] : m_waiting)
            bind(all, rowid, values);
        try {
            it->second.exec(all);
            m_waiting.clear();
            return;
        } catch (const DbError &e) {
            rethrowSystemCause(e);
        }
    }
    // Also reached after a failed batch: each row is tried alone, and each one refused is
    // reported.
    for (auto &[rowid, values] : m_waiting)
        if (!insert(dst, rowid, values))
            refused(rowid, values);
    m_waiting.clear();
}

bool makeCopyTable(Database &dst, const QString &name, const QString &sql, quint32 root, CopyTable *ct)
{
    try {
        // An empty text means the table already exists in the copy, so only its layout is read.
        if (!sql.isEmpty())
            dst.exec(sql);
        ct->layout = RecordLayout::of(dst, QStringLiteral("main"), name);
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        // On failure, ct's name, root and columns stay unset.
        return false;
    }
    ct->name = name;
    ct->root = root;
    for (int c = 0; c < ct->layout.names.size(); ++c) {
        ct->columns << schema_sql::quoteIdent(ct->layout.names.at(c));
        ct->textColumns << keepsText(ct->layout.types.at(c));
    }
    return true;
}

} // namespace dk
