#pragma once

#include "dos/files/RecordLayouts.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace dk::dos {

// "term<n>.tmp": the status file a shop-floor terminal keeps of its open
// operations, records of the layout terminal. The terminals write it; this
// program only reads it.

struct TerminalRecord {
    QString marker;  // ends the list (endsTerminalList)
    QString opCode;  // department id and operation number
    QString timeIn;  // "13:05"
    QString emplId;
    QString date;    // as stored
    QString job;
};

// Whether a record's marker ends the list of open operations: one that
// begins with "*" or NUL, or is all blanks.
bool endsTerminalList(const QString &marker);

// A record shorter than its layout is refused (DosError naming the file and
// the record's number, counted from 1). Fields untrimmed.
TerminalRecord decodeTerminalRecord(const QByteArray &record, const QString &fileName, qint64 recordNumber);
// The record of the fields, blank between them; for files the tests write.
QByteArray terminalRecord(const TerminalRecord &fields);

struct TerminalFile {
    // Its whole records, in order; a partial record at the end (one the
    // terminal is still writing) is left out.
    QList<TerminalRecord> records;
    // Its first field, blanks before it skipped, begins with "*": the
    // terminal has nothing open.
    bool nothingOpen = false;
};

// The status file at path, read under a shared lock. Fails with the file's
// error when it cannot be read; refused, naming the file and the record,
// when a record does not follow its layout. On either, file is left empty.
dk::Outcome readTerminalFile(const QString &path, TerminalFile &file);

} // namespace dk::dos
