#pragma once

#include "ProgramSchema.h"

#include "platform/db/Database.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

namespace dk {

// An index the repaired copy is to have, and what it is made of.
struct IndexPlan {
    QString name, table, sql;
    quint32 root = 0;          // its tree in the damaged file; 0 when the file has none
    bool fromProgram = false;  // its text is the program's: the file's could not make it, makes another index, or is missing
    bool unique = false;
    bool partial = false;
    QVector<int> positions;    // each key column's number among its table's columns; -1 the row number, -2 an expression
    QStringList keyTerms;      // each key column as a term of SQL on its table
    QStringList collations;    // each key column's collation
    QString rowid;             // the row number as a term of SQL on its table; "" when it has no name there

    // Whether its entries in the damaged file can witness its table's rows:
    // every row has one entry, and each key is a column of the row.
    bool canWitness() const { return root > 0 && !partial && !positions.isEmpty() && !positions.contains(-2); }
};

// Plans the indexes of a copy whose tables are made by these texts: each
// index of the file's schema whose table is among them, with its text as
// the file has it, or the program's when the file's cannot make it or
// makes another index than the program's of that name; and each index of
// the program's schema whose table is among them and that the file lacks.
// An index of the file that no text can make is left out (unmade). The
// tables are made empty in a scratch database in memory for it, where each
// index is made and taken back again.
QList<IndexPlan> planIndexes(const QList<SchemaObject> &tables, const QList<SchemaObject> &fileIndexes, const QList<SchemaObject> &program,
                             QStringList *unmade);

// Whether the engine's check of a file, in its findings, names an index as
// disagreeing with its table.
bool isNamedByFindings(const QString &index, const QStringList &findings);
// The rows the engine's check names missing from an index ("row 7 missing
// from index X"): each row's place among its table's rows in the order of
// their numbers (the 7th, counted from 1; not its number), and the index.
QList<std::pair<qint64, QString>> rowsNamedByFindings(const QStringList &findings);

// Makes a planned index over the rows of the copy. Rows a unique index
// refuses: of each key, the first row not among doubted is kept (the first
// of all when each is), the others are deleted and their row numbers
// returned. Throws when the index cannot be made.
QVector<qint64> makeIndex(db::Database &dst, const IndexPlan &plan, const QSet<qint64> &doubted = {});

} // namespace dk
