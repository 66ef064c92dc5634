#pragma once

#include "platform/db/Database.h"

#include <QMap>
#include <QStringList>

#include <string>

namespace dk::test {

// Every row of every table of the file, read through the table itself
// (never through an index), each row's values joined by "|" (a Null as
// "<null>"), sorted, by table name in capitals: two files hold the same
// rows when these are equal.
QMap<QString, QStringList> rowsOf(db::Database &db);
// The rows each table gained ("+") or lost ("-") since before, a few of
// each; "" when none.
std::string rowChanges(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &now);

} // namespace dk::test
