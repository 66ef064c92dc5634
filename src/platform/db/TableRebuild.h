#pragma once

#include "TableDef.h"

#include <QHash>
#include <QString>
#include <functional>

// The parts of the schema changes that copy or redefine a table; the
// Database members createTable, addField, rebuildTable, alterField and
// dropField (TableRebuild.cpp) are built from them.
namespace dk::db {

class Database;

// Copies the table into newDef's layout in one transaction; a field of
// newDef named in renamedFrom (upper-cased) takes the data of that old field.
void rebuildAs(Database &db, const QString &table, const TableDef &newDef, const QHash<QString, QString> &renamedFrom);
// Whether every value stored under from also meets to, unconverted.
bool storedValuesFit(const FieldDef &from, const FieldDef &to);
// Puts newDef in place of the table's stored definition, rows untouched;
// false (nothing changed) when the engine does not allow it.
bool redefineTable(Database &db, const TableDef &newDef);
// Runs f with the tables' CHECK rules off; they are on again however f ends.
void withoutCheckRules(Database &db, const std::function<void()> &f);

} // namespace dk::db
