#pragma once

#include "platform/db/Database.h"
#include "platform/db/EngineStatement.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace dk {

// The kinds of value a row read from a file's pages holds.
bool isTextValue(const QVariant &v);
bool isIntegerValue(const QVariant &v);

// One table of a salvage's copy: its columns, and the column that stands
// for the row number (an INTEGER PRIMARY KEY), whose stored value in a row
// read from the pages is Null.
struct CopyTable {
    QString name;
    quint32 root = 0;
    QStringList columns; // quoted
    QVector<bool> textColumns, requiredColumns;
    int rowidColumn = -1;
    bool withoutRowid = false; // its rows live in a tree of index pages, keyed by its primary key
    std::map<int, db::EngineStatement> inserts; // by the number of values given
    std::map<int, db::EngineStatement> batches; // of kBatch rows, by the number of values given

    // Whether a row read from the pages can be one of this table's: no more
    // values than it has columns (a row written before columns were added
    // has fewer), Null where the row number stands and nowhere else a value
    // is required, and text in the columns that keep text.
    bool fits(const QVariantList &values) const;
    // Inserts a row as read from the pages; false when it does not fit the
    // table, the table already holds that number, or the table refused it.
    bool insert(db::Database &dst, qint64 rowid, QVariantList values);
    // The same for the many rows of a table read from its pages, in order:
    // rows of one width wait and go in by one statement, which the engine
    // runs at little more than the cost of one row (the lists of its rules
    // are built once a statement); a batch that the table refuses (a row
    // that breaks its rules, a number it holds) goes in again row by row.
    // Each row not inserted goes to refused. flush() writes what waits.
    using Refused = std::function<void(qint64 rowid, const QVariantList &values)>;
    void queue(db::Database &dst, qint64 rowid, QVariantList values, const Refused &refused);
    void flush(db::Database &dst, const Refused &refused);
    // The column at a position of a row as read from the pages, as a term
    // of SQL on the table under alias (its row number where the row number
    // stands); empty past the table's columns.
    QString columnAt(const QString &alias, int position) const;

private:
    // The values bound for a row: its number in the row number's column, or
    // before the values when the table has no such column among them.
    QVariantList bound(qint64 rowid, QVariantList values) const;
    QString insertSql(int width, int rows, bool orIgnore) const;
    int batchRows(int width) const;
    std::vector<std::pair<qint64, QVariantList>> m_waiting;
};

// A table of the file's schema made in the copy (its text as the file has
// it); false when the text cannot make it.
bool makeCopyTable(db::Database &dst, const QString &name, const QString &sql, quint32 root, CopyTable *ct);

} // namespace dk
