#include "Upsert.h"
#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

namespace dk::dosimport {

QString sqlList(const QStringList &columns, const QString &suffix)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << db::schema_sql::quoteIdent(c) + suffix;
    return parts.join(QStringLiteral(", "));
}

Upsert::Upsert(db::Database &db, const QString &table, const QString &key, const QStringList &columns, bool update, bool add,
               const QString &extraSet)
    : m_update(update), m_add(add)
{
    QStringList rest = columns;
    rest.removeAll(key);
    m_keyIndex = int(columns.indexOf(key));
    QString set = sqlList(rest, QStringLiteral(" = ?"));
    if (!extraSet.isEmpty())
        set += QStringLiteral(", ") + extraSet;
    m_updateSql = std::make_unique<db::Statement>(
        db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, set, db::schema_sql::quoteIdent(key))));
    m_insertSql = std::make_unique<db::Statement>(db.prepare(db::insertSql(table, columns)));
}

bool Upsert::tryUpdate(const QVariantList &values, const QVariantList &extra)
{
    QVariantList p;
    for (int i = 0; i < values.size(); ++i)
        if (i != m_keyIndex)
            p << values[i];
    p << extra << values[m_keyIndex];
    return m_updateSql->exec(p) > 0;
}

void Upsert::put(const QVariantList &values)
{
    if (m_update && tryUpdate(values))
        return;
    if (m_add)
        insert(values);
}

} // namespace dk::dosimport
