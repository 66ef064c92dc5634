#pragma once

#include <QString>
#include <functional>

struct sqlite3;

// The engine's own defences, on every connection the program opens: the
// shop's file may be written by any user of the shop, so nothing it holds
// (its schema, views and triggers, the stored queries and links) may call
// what the engine treats as unsafe, nor reach memory or files.
namespace dk::db {

class Database;

// Turns the defences on for a connection just opened, before it reads
// anything: defensive mode (the engine's own tables and the tables of its
// full-text indexes written only by the engine), an untrusted schema (a
// view, trigger or rule of a file calls only functions and virtual tables
// the engine marks harmless), no two-argument fts3_tokenizer() and no
// extension loading. Throws DbError naming the file (what) when one of them
// does not hold: a connection without them is not used.
void turnOnEngineDefences(sqlite3 *s, const QString &what);

// Lifts defensive mode for a step of the program's own that writes what it
// keeps for the engine alone (the tables that hold a full-text index's
// data, as a repair copies a file's rows into the copy it made), for as
// long as this lives; it is on again however the step ends, or the
// connection is closed.
class DefensiveModeLifted {
public:
    explicit DefensiveModeLifted(Database &db);
    ~DefensiveModeLifted();
    DefensiveModeLifted(const DefensiveModeLifted &) = delete;
    DefensiveModeLifted &operator=(const DefensiveModeLifted &) = delete;

private:
    bool putBack();
    Database &m_db;
};

// Runs a step that rewrites the stored text of the schema (text the program
// wrote, as the upgrade redefines a table): defensive mode is lifted and the
// schema writable for the step alone, both put back however it ends.
void withWritableSchema(Database &db, const std::function<void()> &step);

} // namespace dk::db
