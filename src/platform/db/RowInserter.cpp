/*
 * Builds INSERT statements with ? marks and runs them for one row or for batches of rows.
 * RowInserter gathers row values into one flat list. When a batch is full it runs a multi-row
 * statement, prepared once and reused. flush() builds a statement sized to the rows left over.
 */
#include "RowInserter.h"
#include "Database.h"
#include "SchemaSql.h"

namespace dk::db {

QString placeholders(int n)
{
    // A negative n counts as 0 and gives ""; 3 gives "?, ?, ?".
    return QStringList(QList<QString>(qMax(n, 0), QStringLiteral("?"))).join(QStringLiteral(", "));
}

QString insertSql(const QString &table, const QStringList &columns, int rows)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << schema_sql::quoteIdent(c);
    const QString one = QLatin1Char('(') + placeholders(int(columns.size())) + QLatin1Char(')');
    // rows below 1 still give one VALUES group; columns a,b with rows 2 give VALUES (?, ?), (?,
    // ?). The table is put in as given, unquoted.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, quoted.join(QStringLiteral(", ")))
        + QStringList(QList<QString>(qMax(rows, 1), one)).join(QStringLiteral(", "));
}

int Database::insert(const QString &table, const QStringList &columns, const QVariantList &values)
{
    Q_ASSERT(values.size() == columns.size());
    return exec(insertSql(table, columns), values);
}

RowInserter::RowInserter(Database &db, const QString &table, const QStringList &columns, int rowsPerStatement)
    : m_db(db), m_table(table), m_columns(columns), m_rowsPerStatement(qMax(1, rowsPerStatement))
{
}

RowInserter::~RowInserter() = default;

void RowInserter::add(const QVariantList &row)
{
    Q_ASSERT(row.size() == m_columns.size());
    m_values << row;
    // Until the batch is full, the values only wait in m_values, row after row.
    if (++m_pending < m_rowsPerStatement)
        return;
    // Every full batch has the same shape, so its statement is prepared at the first one and kept.
    if (!m_full)
        m_full = std::make_unique<Statement>(m_db.prepare(insertSql(m_table, m_columns, m_rowsPerStatement)));
    m_full->exec(m_values);
    m_values.clear();
    m_pending = 0;
}

void RowInserter::flush()
{
    if (m_pending == 0)
        return;
    // The remainder has its own row count, so its statement is built and run afresh.
    m_db.exec(insertSql(m_table, m_columns, m_pending), m_values);
    m_values.clear();
    m_pending = 0;
}

} // namespace dk::db
