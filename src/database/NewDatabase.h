#pragma once

#include <QString>
#include <QStringList>

namespace dk::db {
class Database;
}

namespace dk {

// Makes a new database file with every table the program reads: the ones its
// start-up owns, the stock table, and the tables the suite's other programs
// kept. Refuses a path where a file exists (throws db::DbError).
void createNewDatabase(const QString &path);
// The same tables made in an empty database already open (throws db::DbError).
void makeNewSchema(db::Database &db);

// Makes, empty (with the rows a new one is given), every table of the
// program's schema that the database lacks, and leaves the tables it has as
// they are. Returns the names of the tables made; allMade, when given, says
// whether every one of the program's own tables could be made. Throws
// db::DbError when a table of the suite cannot be made.
QStringList addMissingTables(db::Database &db, bool *allMade = nullptr);

} // namespace dk
