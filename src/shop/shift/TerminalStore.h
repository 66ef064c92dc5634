#pragma once

#include "platform/Outcome.h"

#include <QList>
#include <QString>

namespace dk::db { class Database; }

// What the shop-floor terminals have open: in compatible mode the terminal
// status files "term<n>.tmp" of the DOS folder (records of 116 bytes), in
// stand-alone mode the table WIP_OPN. A terminal is known by the text of its
// own file name or TERMID ("05" stays "05"), so its count and its operations
// are always read from the file or rows that listed it.
namespace dk::shift {

struct Terminal {
    QString key;        // the terminal's own text: "05", "12"
    qint64 number = 0;  // its number, for the order and the chart
    int openCount = 0;  // whole records of its file, or its WIP_OPN rows
};

struct TerminalOperation {
    QString employee;
    QString date;
    QString time;
    QString job;
    QString opCode;
    QString description;
};

// Where the terminals are read from.
struct TerminalSource {
    bool compatible = false;
    QString dosDir; // with its trailing "/"
};

// The terminals with something open, in ascending number, into *terminals.
// A step that fails is returned as the failure (the last one wins) and the
// listing goes on with the next file or row.
Outcome listTerminals(db::Database &db, const TerminalSource &source, QList<Terminal> *terminals);

// The open operations of one terminal, into *operations, up to the first
// record that ends the list or names an operation or employee not on file. A
// failure stops the reading and is returned: a status file that cannot be
// read whole lists nothing; the operations read before a failing lookup stay.
Outcome terminalOperations(db::Database &db, const TerminalSource &source, const Terminal &terminal,
                           QList<TerminalOperation> *operations);

} // namespace dk::shift
