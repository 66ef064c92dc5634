#pragma once

#include <QString>
#include <QtGlobal>

namespace dk::db {

// What folding a database file's write-ahead log into the file came to.
struct LogFold {
    qint64 frames = 0;     // the pages the log holds (0: it holds none, or the file keeps none)
    qint64 folded = 0;     // of them, written into the file
    bool heldBack = false; // another connection held the fold back (a reader of an older state, another fold)

    bool whole() const { return !heldBack && folded == frames; }
};

// Folds the write-ahead log beside a database file into the file, as far as
// the file's readers let it, without waiting for them or for a writer,
// through a connection of its own that reads the file's header and its log
// and never its schema: a log holds pages, and a file whose schema the
// engine cannot read (its header names another text encoding than its
// schema's texts are in) has its log folded in all the same. The file's
// settings are left as they are. Throws DbError, in the engine's words,
// when the file or its log cannot be opened or written.
LogFold foldLogInto(const QString &dbPath);

} // namespace dk::db
