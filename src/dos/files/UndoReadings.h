#pragma once

// How a save's write reads in its file now, each kind of write in its own
// way, and what the file holds once the save's change is out of it: one row
// of the table of kinds for each kind of write a journal notes.

#include "dos/files/TakeBackTable.h"
#include "dos/files/UndoJournal.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace dk::dos {

struct Look {
    takeback::Reads reads = takeback::Reads::Replaced;
    // The file with the save's change out of it, and what others wrote
    // since kept: where the records read with it (With, Alone, Moved, and a
    // figure's as before it, which others moved back), "" otherwise (or a
    // file that goes, when the save made it).
    QByteArray out;
    // What the error log says of a record the file no longer holds.
    QString log;
};

struct KindOfWrite {
    UndoStep::Kind kind;
    takeback::Class cls;
    // How the write's records read in the file's bytes now (nullopt: no
    // file stands under its name). landed: the write is known to have been
    // made, and nothing was taken back since; it may then be looked for
    // where others' take-backs moved it.
    Look (*read)(const std::optional<QByteArray> &now, const UndoStep &s, bool landed);
    // What the file may hold of the save's, in words that name the file
    // and the record.
    QString (*what)(const QString &file, const UndoStep &s);
};

// The row of the table of kinds for a kind of write.
const KindOfWrite &kindOfWrite(UndoStep::Kind kind);

// The file without a write that stopped part way (a full disk) and was not
// put back before its program ended: nullopt when the file holds no piece
// of it at offset.
std::optional<QByteArray> withoutPiece(const QByteArray &all, qint64 offset, const QByteArray &bytes, const QByteArray &was);

} // namespace dk::dos
