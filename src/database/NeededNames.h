#pragma once

#include <QStringList>

namespace dk::db {
class Database;
}

namespace dk {

// The tables the program makes in the shop's file when it first needs them
// (at a start, at a save, at a view's first use, at a load), by name, built
// once. Under each of these names the file holds the program's own table or
// nothing at all: a view, a trigger or an index of the file, or a stored
// query or link, under one of them would stand where the table is to be
// made or read (a save would fail on "view ... already exists").
const QStringList &namesTheProgramNeeds();

// Why the file may not be used: each thing it gives a name of
// namesTheProgramNeeds() that is not that table, in words that name it and
// what to do; "" when there is none. Read only: nothing is changed.
QString whyNeededNamesTaken(db::Database &db);

} // namespace dk
