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

bool CopyTable::insert(Database &dst, qint64 rowid, QVariantList values)
{
    if (withoutRowid || !fits(values))
        return false;
    if (rowidColumn >= 0 && rowidColumn < values.size())
        values[rowidColumn] = rowid;
    const int n = int(values.size());
    auto it = inserts.find(n);
    if (it == inserts.end()) {
        const QStringList cols = columns.mid(0, n);
        const bool rowidListed = rowidColumn < 0 || rowidColumn >= n;
        const QString list = (rowidListed ? QStringLiteral("rowid,") : QString()) + cols.join(',');
        it = inserts
                 .emplace(n, dst.prepare(QStringLiteral("INSERT OR IGNORE INTO main.") + schema_sql::quoteIdent(name) + QStringLiteral(" (") + list +
                                             QStringLiteral(") VALUES (") + placeholders(n + (rowidListed ? 1 : 0)) + QStringLiteral(")")))
                 .first;
    }
    if (rowidColumn < 0 || rowidColumn >= n)
        values.prepend(rowid);
    try {
        return it->second.exec(values) > 0;
    } catch (const DbError &) {
        return false;
    }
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
