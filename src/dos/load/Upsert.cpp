/*
 * Writes rows by key through two statements prepared once: put tries the UPDATE first when update
 * is set and stops when it changed a row, then inserts the whole row when add is set.
 */
#include "Upsert.h"
#include "LoadSupport.h"

#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

namespace dk::dosimport {

Upsert::Upsert(db::Database &db, const QString &table, const QString &key, const QStringList &columns, bool update, bool add)
    : m_update(update), m_add(add)
{
    QStringList rest = columns;
    rest.removeAll(key);
    m_keyIndex = int(columns.indexOf(key));
    m_updateSql = std::make_unique<db::Statement>(db.prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sqlList(rest, QStringLiteral(" = ?")), db::schema_sql::quoteIdent(key))));
    m_insertSql = std::make_unique<db::Statement>(db.prepare(db::insertSql(table, columns)));
}

void Upsert::put(const QVariantList &values)
{
    if (m_update) {
        QVariantList p;
        // Parameters follow the SET list, then the key for the WHERE: columns ID, NAME, QTY with
        // key ID give NAME, QTY, ID.
        for (int i = 0; i < values.size(); ++i)
            if (i != m_keyIndex)
                p << values[i];
        p << values[m_keyIndex];
        if (m_updateSql->exec(p) > 0)
            return;
    }
    if (m_add)
        m_insertSql->exec(values);
}

} // namespace dk::dosimport
