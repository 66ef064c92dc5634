#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace dk::db { class Database; class Statement; }

namespace dk::cost {

// Adds rows to a table of a result database many at a time: one statement
// with several rows of bound values in place of one statement per row,
// which is what makes filling thousands of result rows quick. Rows are
// written as they fill a batch and by flush(); each row must give one value
// per column.
class BatchInsert {
public:
    BatchInsert(db::Database &db, const QString &table, const QStringList &columns, int rowsPerBatch = 50);
    ~BatchInsert();

    void add(const QVariantList &row);
    void flush();

private:
    QString statementFor(int rows) const;

    db::Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerBatch;
    int m_pending = 0;
    QVariantList m_values;
    std::unique_ptr<db::Statement> m_full;
};

} // namespace dk::cost
