#pragma once

#include <QString>

struct sqlite3;

namespace dk::db {

// Why the engine would refuse a SELECT as a view of the file, in its own
// words ("unsafe use of fts3_tokenizer()", "unsafe use of virtual table
// "DOCS""); "" when it takes it.
//
// A stored query is made as a view of the connection's own (a temporary
// view), which the engine trusts as the program's: it would call there what
// it refuses in the file's views. So the text is first made, under its
// name, as a view of a scratch database in memory, with the connection's
// defences and the same engine: every name the query could find on the live
// connection (the connection's own views and tables first, then the file's,
// the engine's own tables of the file among them, as the engine's own lists
// name them and as it tells names apart) stands there under that name, a
// table with the same columns, or a virtual table where the name is one;
// the engine then reads the view as it reads a file's. Nothing is run: the
// view is only prepared, on the scratch.
QString whyNoViewOfTheFile(sqlite3 *live, const QString &name, const QString &sql);

// Whether the engine takes sql as a statement on this connection (prepared,
// never run).
bool enginePrepares(sqlite3 *s, const QString &sql);

} // namespace dk::db
