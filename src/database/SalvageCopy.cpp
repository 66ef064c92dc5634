#include "SalvageCopy.h"

#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

namespace dk {

using namespace db;

bool isTextValue(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isIntegerValue(const QVariant &v) { return v.typeId() == QMetaType::LongLong; }

namespace {

// Whether a column of this declared type keeps only text (or Null): the
// engine stores any number given to such a column as text.
bool keepsText(const QString &declared)
{
    const QString t = declared.toUpper();
    return !t.contains(QLatin1String("INT")) &&
           (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")));
}

} // namespace

bool CopyTable::fits(const QVariantList &values) const
{
    if (values.isEmpty() || values.size() > columns.size())
        return false;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        if (int(i) == rowidColumn) {
            if (!v.isNull())
                return false;
        } else if ((requiredColumns.at(i) && v.isNull()) || (textColumns.at(i) && !v.isNull() && !isTextValue(v))) {
            return false;
        }
    }
    return true;
}

QVariantList CopyTable::bound(qint64 rowid, QVariantList values) const
{
    if (rowidColumn >= 0 && rowidColumn < values.size())
        values[rowidColumn] = rowid;
    else
        values.prepend(rowid);
    return values;
}

QString CopyTable::insertSql(int width, int rows, bool orIgnore) const
{
    const bool rowidListed = rowidColumn < 0 || rowidColumn >= width;
    const QString list = (rowidListed ? QStringLiteral("rowid,") : QString()) + columns.mid(0, width).join(',');
    const QString one = QStringLiteral("(") + placeholders(width + (rowidListed ? 1 : 0)) + QStringLiteral(")");
    return (orIgnore ? QStringLiteral("INSERT OR IGNORE INTO main.") : QStringLiteral("INSERT INTO main.")) + schema_sql::quoteIdent(name) +
           QStringLiteral(" (") + list + QStringLiteral(") VALUES ") + QStringList(QList<QString>(rows, one)).join(QLatin1Char(','));
}

int CopyTable::batchRows(int width) const
{
    // Within the engine's least limit of bound values in one statement.
    return std::max(1, std::min(200, 990 / (width + 1)));
}

bool CopyTable::insert(Database &dst, qint64 rowid, QVariantList values)
{
    if (withoutRowid || !fits(values))
        return false;
    const int n = int(values.size());
    auto it = inserts.find(n);
    if (it == inserts.end())
        it = inserts.try_emplace(n, dst, insertSql(n, 1, true)).first;
    try {
        return it->second.exec(bound(rowid, std::move(values))) > 0;
    } catch (const DbError &) {
        return false;
    }
}

void CopyTable::queue(Database &dst, qint64 rowid, QVariantList values, const Refused &refused)
{
    if (withoutRowid || !fits(values)) {
        refused(rowid, values);
        return;
    }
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
    if (int(m_waiting.size()) == batchRows(n)) {
        // A statement that fails takes back all it did.
        auto it = batches.find(n);
        if (it == batches.end())
            it = batches.try_emplace(n, dst, insertSql(n, batchRows(n), false)).first;
        QVariantList all;
        for (const auto &[rowid, values] : m_waiting)
            all << bound(rowid, values);
        try {
            it->second.exec(all);
            m_waiting.clear();
            return;
        } catch (const DbError &) {
        }
    }
    for (auto &[rowid, values] : m_waiting)
        if (!insert(dst, rowid, values))
            refused(rowid, values);
    m_waiting.clear();
}

QString CopyTable::columnAt(const QString &alias, int position) const
{
    if (position < 0 || position >= columns.size())
        return {};
    return position == rowidColumn ? alias + QStringLiteral(".rowid") : alias + QLatin1Char('.') + columns.at(position);
}

bool makeCopyTable(Database &dst, const QString &name, const QString &sql, quint32 root, CopyTable *ct)
{
    try {
        dst.exec(sql);
    } catch (const DbError &) {
        return false;
    }
    ct->name = name;
    ct->root = root;
    int keys = 0, integerKey = -1;
    for (const auto &c : dst.query(QStringLiteral("PRAGMA main.table_info(") + schema_sql::quoteIdent(name) + QStringLiteral(")"))) {
        if (c.integer("pk") > 0) {
            ++keys;
            if (c.text("type").compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                integerKey = int(ct->columns.size());
        }
        ct->columns << schema_sql::quoteIdent(c.text("name"));
        ct->textColumns << keepsText(c.text("type"));
        ct->requiredColumns << (c.integer("notnull") != 0);
    }
    ct->withoutRowid = dst.scalar(QStringLiteral("SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?"), {name}).toLongLong() != 0;
    ct->rowidColumn = keys == 1 && !ct->withoutRowid ? integerKey : -1;
    return true;
}

} // namespace dk
