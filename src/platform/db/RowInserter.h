#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace dk::db {

class Database;
class Statement;

// n bound-value marks for a VALUES or IN list: "?, ?, ?".
QString placeholders(int n);
// The statement that adds `rows` rows to a table: INSERT INTO table
// (columns) VALUES (?, ...), (?, ...). Column names are quoted; table and
// column names come from code, never from input.
QString insertSql(const QString &table, const QStringList &columns, int rows = 1);

// Adds many rows to one table inside the caller's transaction: the statement
// is prepared once and run for every row. With rowsPerStatement above 1 each
// statement carries that many rows of bound values (fewer round trips for
// thousands of result rows); rows then wait until a statement is full, and
// flush() writes the rest, so a caller that batches must call flush() when
// its rows are all added. Each row gives one value per column.
class RowInserter {
public:
    RowInserter(Database &db, const QString &table, const QStringList &columns, int rowsPerStatement = 1);
    ~RowInserter();
    RowInserter(const RowInserter &) = delete;
    RowInserter &operator=(const RowInserter &) = delete;

    void add(const QVariantList &row);
    // Writes the rows still waiting (none when each statement holds one row).
    void flush();

private:
    Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerStatement;
    int m_pending = 0;
    QVariantList m_values;
    std::unique_ptr<Statement> m_full;
};

} // namespace dk::db
