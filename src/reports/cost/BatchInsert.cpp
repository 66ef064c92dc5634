/*
 * Writes rows through multi-row INSERT statements. add() buffers each row's values, and once
 * rowsPerBatch rows are waiting it runs a statement that is prepared once for a full batch and
 * kept in m_full. flush() writes any shorter remainder with a one-off statement sized to it.
 * Pending rows are not written on destruction, so flush() must come last.
 */
#include "BatchInsert.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaSql.h"

namespace dk::cost {

// Batch sizes below 1 become 1, so every add() then writes at once.
BatchInsert::BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int rowsPerBatch)
    : m_db(db), m_table(table), m_columns(columns), m_rowsPerBatch(qMax(1, rowsPerBatch))
{
}

BatchInsert::~BatchInsert() = default;

QString BatchInsert::statementFor(int rows) const
{
    QStringList quoted;
    for (const QString &c : m_columns)
        quoted << db::schema_sql::quoteIdent(c);
    // Two columns and rows = 3 give VALUES (?,?),(?,?),(?,?): one placeholder group per row, all
    // bound from one flat value list.
    const QString one = QLatin1Char('(') + QStringList(QList<QString>(m_columns.size(), QStringLiteral("?"))).join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, quoted.join(QStringLiteral(", ")))
        + QStringList(QList<QString>(rows, one)).join(QLatin1Char(','));
}

void BatchInsert::add(const QVariantList &row)
{
    Q_ASSERT(row.size() == m_columns.size());
    m_values << row;
    if (++m_pending < m_rowsPerBatch)
        return;
    if (!m_full)
        m_full = std::make_unique<db::Statement>(m_db.prepare(statementFor(m_rowsPerBatch)));
    m_full->exec(m_values);
    m_values.clear();
    m_pending = 0;
}

void BatchInsert::flush()
{
    if (m_pending == 0)
        return;
    m_db.exec(statementFor(m_pending), m_values);
    m_values.clear();
    m_pending = 0;
}

} // namespace dk::cost
