#pragma once

#include <QList>
#include <QString>

namespace dk {

// One object of a database's schema, as sqlite_master names it.
struct SchemaObject {
    QString type; // "table", "index", "view", "trigger"
    QString name;
    QString table;
    QString sql;
    quint32 root = 0; // its tree in the file it was read from; 0 when not known
};

// The program's own schema: the tables and indexes a new database is made
// with (built in memory, needing no room on disk). Throws db::DbError, in
// words that say so, when it cannot be made.
QList<SchemaObject> programSchema();

} // namespace dk
