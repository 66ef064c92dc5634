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

// The names of those tables that code outside the start's check makes: each
// maker takes its table's name from here, so that the list above holds it.
inline QString wipTableName() { return QStringLiteral("WIPDAT"); }          // Job Entry's work list
inline QString accessCodesTableName() { return QStringLiteral("PWD"); }     // the access codes
inline QString dosWriteMarksTableName() { return QStringLiteral("DOSWRITES"); } // the marks of DOS-write journals

// The posted-jobs file in a data folder ("PostedJobs.mdb"), and the tables
// the first posting makes in it (the posted lines and the postings under
// way), which are the program's own names there as above.
QString postedJobsFileIn(const QString &dataFolder);
const QStringList &namesThePostedJobsFileNeeds();

// Why the shop's file, or the posted-jobs file beside it, may not be used:
// each thing the file gives a name the program needs that is not that
// table, and each thing (a table, view, trigger or index, a stored query
// or link) under a name the database engine keeps for its own that is not
// the engine's (db/SqlNames.h), which would stand in front of the engine's
// own tables and lists; in words that name the file, the thing and what to
// do; "" when there is none. Read only: nothing is changed in either file.
QString whyNeededNamesTaken(db::Database &shop);

} // namespace dk
