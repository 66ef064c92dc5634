#pragma once

#include <QString>

namespace dk {

// Makes a new database file with every table the program reads: the ones its
// start-up owns, the stock table, and the tables the suite's other programs
// kept. Refuses a path where a file exists (throws db::DbError).
void createNewDatabase(const QString &path);

} // namespace dk
