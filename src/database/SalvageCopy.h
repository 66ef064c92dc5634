#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <map>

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
    std::map<int, db::Statement> inserts; // by the number of values given

    // Whether a row read from the pages can be one of this table's: no more
    // values than it has columns (a row written before columns were added
    // has fewer), Null where the row number stands and nowhere else a value
    // is required, and text in the columns that keep text.
    bool fits(const QVariantList &values) const;
    // Inserts a row as read from the pages; false when it does not fit the
    // table, the table already holds that number, or the table refused it.
    bool insert(db::Database &dst, qint64 rowid, QVariantList values);
    // The column at a position of a row as read from the pages, as a term
    // of SQL on the table under alias (its row number where the row number
    // stands); empty past the table's columns.
    QString columnAt(const QString &alias, int position) const;
};

// A table of the file's schema made in the copy (its text as the file has
// it); false when the text cannot make it.
bool makeCopyTable(db::Database &dst, const QString &name, const QString &sql, quint32 root, CopyTable *ct);

} // namespace dk
