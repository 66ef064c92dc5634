#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace dk::db {

class Database;

// How the engine keeps the rows of one table, as the engine itself tells
// it: a record holds every column but the virtual generated ones, in the
// order of their numbers (a stored generated column's value among them;
// its column Null where the column is the row id; a record written before
// columns were added ends early, those columns taking their defaults); the
// row id is a column only where the engine makes it one (an INTEGER
// PRIMARY KEY, not one declared DESC beside its column, nor an INT one).
// Columns are known by their numbers among all of the table's columns
// (those of table_xinfo and index_xinfo), records by their positions.
struct RecordLayout {
    QStringList names;          // every column, by its number
    QStringList types;          // the type each is declared with
    QVector<bool> required;     // NOT NULL, by column
    QVector<bool> generated;    // computed by the engine (stored or virtual): never written, by column
    QVector<int> record;        // the column at each position of a record
    int rowidColumn = -1;       // the column that is the row id; -1 when none is
    // The row id as a term of SQL on the table: the column that is the row
    // id, else the first of the engine's names for it (rowid, _rowid_, oid)
    // that no column takes, quoted; "" when every one of them is a column's.
    QString rowid;
    bool withoutRowid = false;  // its rows are kept in a tree keyed by its primary key

    // The layout of a table of the connection's schema (main, an attached
    // file's alias). Throws DbError when the table is not there.
    static RecordLayout of(Database &db, const QString &schema, const QString &table);
    // The position of a column in a record; -1 for a virtual generated one.
    int positionOf(int column) const { return int(record.indexOf(column)); }
    int width() const { return int(record.size()); }
};

} // namespace dk::db
