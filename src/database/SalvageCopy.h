#pragma once

#include "platform/db/Database.h"
#include "platform/db/EngineStatement.h"
#include "platform/db/RecordLayout.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace dk {

// Whether a value read from a file's pages is a whole number.
bool isIntegerValue(const QVariant &v);

// One table of a salvage's copy, and how the engine keeps its rows
// (RecordLayout): a row read from the pages is its record, value by value
// at the positions the layout gives, its row id beside it.
struct CopyTable {
    QString name;
    quint32 root = 0;
    db::RecordLayout layout;
    QStringList columns; // every column by its number, quoted
    QVector<bool> textColumns; // by column: keeps text (or a blob, or Null) alone
    std::map<int, db::EngineStatement> inserts; // by the number of values given
    std::map<int, db::EngineStatement> batches; // of kBatch rows, by the number of values given

    // Whether the row id can be named (a table whose every name for it is
    // a column's is copied by the engine alone).
    bool numbered() const { return !layout.withoutRowid && !layout.rowid.isEmpty(); }
    // The row id as a term of SQL on the table.
    const QString &rowid() const { return layout.rowid; }
    // The column at a position of a record.
    int columnAt(int position) const { return layout.record.at(position); }
    // Whether a column's value is written: not the row id's (written as the
    // row id), nor a generated column's (the engine computes it).
    bool written(int column) const { return !layout.generated.at(column) && column != layout.rowidColumn; }
    // Whether the row id stands at a position of a record (its value there is Null).
    bool rowidAt(int position) const { return position < layout.width() && columnAt(position) == layout.rowidColumn; }
    // Whether a row read from the pages can be one of this table's: no more
    // values than its records hold (a row written before columns were added
    // has fewer), Null where the row id stands and where else a value is
    // required none, and no number in a column that keeps text.
    bool fits(const QVariantList &values) const;
    // Inserts a row as read from the pages; false when it does not fit the
    // table, the table already holds that number, or the table refused it.
    bool insert(db::Database &dst, qint64 rowid, const QVariantList &values);
    // The same for the many rows of a table read from its pages, in order:
    // rows of one width wait and go in by one statement, which the engine
    // runs at little more than the cost of one row (the lists of its rules
    // are built once a statement); a batch that the table refuses (a row
    // that breaks its rules, a number it holds) goes in again row by row.
    // Each row not inserted goes to refused. flush() writes what waits.
    using Refused = std::function<void(qint64 rowid, const QVariantList &values)>;
    void queue(db::Database &dst, qint64 rowid, QVariantList values, const Refused &refused);
    void flush(db::Database &dst, const Refused &refused);
    // The positions of a record of that many values whose columns are
    // written (not the row id's, nor a generated column's).
    QVector<int> writtenPositions(int width) const;
    // Every column that is written, joined for SQL; the row id first when asked.
    QString writtenColumns(bool withRowid) const;

private:
    // The values bound for a row: its row id, then the values written.
    void bind(QVariantList &out, qint64 rowid, const QVariantList &values) const;
    QString insertSql(int width, int rows, bool orIgnore) const;
    int batchRows(int width) const;
    std::vector<std::pair<qint64, QVariantList>> m_waiting;
};

// A table of the file's schema made in the copy (its text as the file has
// it; none for a table already there, one a virtual table made); false
// when the text cannot make it.
bool makeCopyTable(db::Database &dst, const QString &name, const QString &sql, quint32 root, CopyTable *ct);

} // namespace dk
