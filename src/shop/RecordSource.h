#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace dk::shop {

// The rows a maintenance view shows, in key order, and which one is current.
// Every statement selects the table's rowid as RID, which serves as the
// bookmark of a row.
//
// Two forms:
// - a table read by key (setTable): only a page of rows around the current
//   one is held; moves to the next, previous, first and last row read the
//   next page by key, so a table of a million rows browses at once. The key
//   columns (with the rowid after them) give the order; an index on them
//   keeps each page read short.
// - a statement (setSource): every row is read at once; for small lists.
// The index-based functions (count, index, row, setIndex) serve both; on a
// table they cost a count or a seek and are meant for small tables only.
class RecordSource {
public:
    // Where a table's pages are read: runs a read on the connection its
    // owner chose (a db::DbError it throws reaches the caller).
    using Connection = std::function<void(const std::function<void(db::Database &)> &)>;

    // A source without a connection reads nothing of a table: each move that
    // would read throws db::DbError.
    explicit RecordSource(Connection connection);

    void setSource(const QString &sql, const QVariantList &params = {});
    // table: its name; keys: the ordering columns; where: an optional
    // condition on the table's columns with its bound values.
    void setTable(const QString &table, const QStringList &keys, const QString &where = {},
                  const QVariantList &params = {});
    void setConnection(Connection connection) { m_connection = std::move(connection); }
    void setPageSize(int rows) { m_pageSize = qMax(2, rows); }
    // No statement: no rows (an operations view with no department, say).
    void clearSource();
    bool hasSource() const { return !m_sql.isEmpty() || !m_table.isEmpty(); }
    bool isPaged() const { return !m_table.isEmpty(); }

    // Reads the rows again; the current row stays current when it still
    // exists (a table: wherever its keys now put it), otherwise the nearest
    // row still there: the row after it (by key for a table, in the order
    // the statement gave for a statement), else the one before it.
    void requery(db::Database &db);
    void clearRows();

    bool isEmpty() const { return m_rows.isEmpty(); }
    bool hasCurrent() const { return m_index >= 0 && m_index < m_rows.size(); }
    const db::Row &current() const { return m_rows.at(m_index); }
    qint64 currentRid() const;

    // ---- moves by key (both forms) ----
    bool isFirst() const;
    bool isLast() const;
    void first();
    void last();
    void next();
    void previous();
    bool moveToRid(qint64 rid);
    // A table: the first row whose first key starts with text (without
    // regard to case); false (nothing moved) when there is none, and always
    // for a statement.
    bool findKeyPrefix(const QString &text);
    // The same of the row whose first key is key, whole.
    bool findKey(const QString &key);
    // After the current row was deleted: the row before it, or the first row.
    void afterRemoval();

    // A table: up to limit rows after the row from (from the start when
    // null), in key order; for grids that read on as they scroll.
    db::Rows rowsAfter(db::Database &db, const db::Row *from, int limit) const
    {
        return readPage(db, from, true, false, limit);
    }
    // The statement: every row.
    db::Rows allRows(db::Database &db) const { return m_sql.isEmpty() ? db::Rows{} : db.query(m_sql, m_params); }
    void withConnection(const std::function<void(db::Database &)> &f) const { withDb(f); }

    // ---- by position ----
    int count() const;
    int index() const;
    const db::Row &row(int i) const;
    int indexOfRid(qint64 rid) const;
    void setIndex(int i);   // clamped to the rows; -1 when there are none

private:
    void withDb(const std::function<void(db::Database &)> &f) const;
    // findKeyPrefix (whole: findKey).
    bool findByKey(const QString &text, bool whole);
    QString select() const;
    QString orderBy(bool descending) const;
    // The condition "after (or before) the row in the order", its values
    // appended to params.
    QString beyond(const db::Row &r, bool after, bool inclusive, QVariantList *params) const;
    QVariantList keyValues(const db::Row &r) const;
    db::Rows readPage(db::Database &db, const db::Row *from, bool forward, bool inclusive, int limit) const;
    void loadFrom(db::Database &db, const db::Row *from, bool inclusive);
    void loadBefore(db::Database &db, const db::Row &from);
    bool anyBefore(db::Database &db, const db::Row &r) const;

    // a statement
    QString m_sql;
    QVariantList m_params;
    // a table
    QString m_table;
    QStringList m_keys;
    QString m_where;
    QVariantList m_whereParams;
    int m_pageSize = 100;
    Connection m_connection;

    db::Rows m_rows;          // every row (a statement) or the page (a table)
    int m_index = -1;         // the current row in m_rows
    bool m_atStart = true;    // the page begins at the table's first row
    bool m_atEnd = true;      // the page ends at the table's last row
    mutable int m_count = -1; // cached count of a table
};

} // namespace dk::shop
