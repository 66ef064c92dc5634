#pragma once

#include "RepairOutcome.h"

#include "platform/prompter/HelpPlace.h"

#include <QString>

#include <functional>

namespace dk {

// Repairs and compacts the database file in place. Holds the file for the
// whole run against every other writer: the other stations, whatever path or
// link they opened it by, and any other program through the engine's own
// write lock, waited for as a station waits (RepairHold.h). Counts the room
// the run needs in the file's folder before it builds anything, builds a
// sound, compact copy and writes it into the file itself through the engine,
// as one transaction, so that the file keeps its inode (its rights, access
// lists, attributes and other names) and whoever has it open sees the
// result; only a file the engine cannot open at all is replaced by the copy,
// its rights, access lists and attributes carried over. A path that is a
// symbolic link stays as it is: the file it names is repaired, and the run's
// files are made in its folder, each made new by the run (RepairFiles.h).
// The run works in its work folder only through the folder it made, held
// open, never through the folder's name: anything else found under that
// name stops it, in words that say what stands there, and nothing there is
// opened, written or removed. No open of the file or of a name beside it
// waits on a FIFO; one found there is named.
// The tables and indexes of the program's schema that the copy lacks are
// made in it, so that the program can run on it; a file from which no table
// and no row can be read is left as it was. The shared connection, when it
// is open, is closed for the run and opened again at the end
// (openSharedDatabase), after a failure too. A backup (the file as found,
// with its log or hot journal) is taken only when the run has something to
// keep it for, before anything changes the file: a journal to roll back, a
// log to fold in, anything found wrong in the file (the engine's check, its
// pages, its indexes or its counters: keepsFile), and it is kept after a
// success only for the last. After a failure it is kept when the file or
// its logs no longer hold the bytes found, and the outcome says which;
// otherwise it goes. The run removes, renames or writes over no file but
// its own. A file that may not be written (or whose rights let no one write
// it, whoever runs), whose folder lacks the room the run needs or takes no
// file of the run's, or whose log another program holds back, is refused:
// nothing is changed and no copy is left. Every failure and refusal is told
// in one frame: "Error while attempting to repair file", its number and
// cause, and what became of the file. Messages go through the prompter when
// shown, once beforeTelling (when given) has run: the caller's signs of a
// running repair go before the outcome is told.
bool repairDataFile(const QString &path, bool showMessages, const std::function<void()> &beforeTelling = {});

// Why a file is no database, not even a damaged one a repair could read
// rows from: "" for a database, sound or damaged (or a file that cannot be
// opened at all, which other checks name); "it is empty" or "it holds no
// database" for other bytes.
QString whyNotADatabase(const QString &path);

RepairOutcome repairDatabaseFile(const QString &path);

// repairDataFile without its messages: the shared connection let go of (the
// caller opens it again), what went wrong or was lost logged.
RepairOutcome repairSharedFile(const QString &path);
// The message of repairDataFile for an outcome: repaired (with the records
// and tables that could not be saved, and where the file as it was is
// kept), not a database, nothing in it saved (with where its backups of an
// earlier state are, and which copies hold it as it stands), or the error.
// F1 on it opens help (the repair from the Data Files group, or the one at start).
void showRepairOutcome(const QString &path, const RepairOutcome &out, const HelpPlace &help);

// A compact copy of a sound database written into the file (no repair of
// damaged pages), held as a repair holds it. The caller must have closed
// its own connections.
RepairOutcome compactDatabaseFile(const QString &path);

// Clears what a repair or compaction on this station left behind when it
// was cut short (its process is gone), keeping a backup while it is the one
// good copy of the file: work folders go, a backup goes only when the file
// holds the same bytes, and a backup is put back when the file is missing.
// The run's files are looked for where it made them, beside the file a
// symbolic link names, by the file's whole name: another file's runs, and
// anything that is not what a run makes, are left alone.
void cleanLeftoverRepairFiles(const QString &path);

} // namespace dk
