#pragma once

#include "platform/db/StoredText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace dk {

// Records of a damaged file that a repair could not carry over as they were
// written, or found held two ways.
struct RecordsLost {
    enum class Where {
        Table,         // records of the table named
        NoTable,       // records on pages that cannot be told to be any one table's
        UnnamedTables, // records of tables whose place the damaged file no longer names
    };
    Where where = Where::Table;
    QString table;
    qint64 count = -1; // -1 when how many cannot be told
};

// The encoding a file's header named for its texts, and the one they are
// in: the texts decided.
struct EncodingOverruled {
    db::TextEncoding named = db::TextEncoding::Utf8;
    db::TextEncoding texts = db::TextEncoding::Utf8;
};

// What a repair or compaction did, for callers that want the detail.
struct RepairOutcome {
    bool ok = false;
    bool notADatabase = false; // the file is no database: nothing was done, no backup made
    bool inUse = false;        // another station or program holds the file, or reads it while the result is to be written
    bool openAtAStation = false; // the stations' lock tells that another station of the program has the file open: nothing was done
    bool readOnly = false;     // the file may not be written: nothing was done
    bool rowsLost = false;     // some rows of a damaged file were not carried over (lost says which)
    QList<RecordsLost> lost;
    // Rows whose table and indexes disagree (a page put back to an older
    // state brings back old values and deleted rows): kept as the table
    // holds them, by table.
    QList<RecordsLost> heldTwoWays;
    bool readByPages = false;  // the engine could not copy the file: tables were read page by page (the backup is kept)
    bool countersRebuilt = false; // the counters of numbered tables could not be read and were set from the numbers found (the backup is kept)
    // A write to the file had been cut short, its rollback journal left hot
    // beside it: the first open undid that write (the backup, the file as
    // found with its journal, is kept).
    bool hotJournal = false;
    // The file's log held changes not yet in the file: they were folded in
    // before the file was read (the backup, the file as found with its log,
    // is kept: a log beside a file need not be its own).
    bool logFolded = false;
    bool nothingSaved = false; // no table and no row of the file could be read: it is left as it was
    // The file's header named another encoding for its texts than the one
    // they are in (a tool changed it): every record was carried over as its
    // bytes, and the repaired file has the texts' encoding (the backup is kept).
    std::optional<EncodingOverruled> encodingOverruled;
    QStringList tablesMadeAnew;   // tables the repair could not find, made anew, empty
    QStringList indexesBuiltAnew; // indexes whose entries or text could not be taken over, built anew from the rows
    QStringList indexesNotMade;   // indexes of the file (or of the program's schema) that could not be made again
    QStringList objectsNotMade;   // views and triggers of the file that could not be made again
    // Virtual tables of the file that could not be made again, and the
    // tables that held their data (their shadow tables), left out with them.
    QStringList virtualTablesNotMade;
    QStringList shadowTablesLeftOut;
    // Entries of the file's schema whose text is not the statement that
    // makes them (another statement, another kind or name): never run, not made.
    QStringList textsNotRun;
    // What the engine's check found wrong in the damaged file (the check of
    // its engine copy standing for it); empty when it found nothing.
    QStringList checkFindings;
    // The check found something that nothing the repair counted or mended
    // accounts for: the repair is not sure of the file (it is kept).
    bool unaccounted = false;
    // Findings of the check that name an index which cannot witness its
    // table's rows (a partial one, one over an expression, one of a table
    // without row numbers): no witness answers them, and the repair is not
    // sure of that table (the file is kept).
    QStringList unanswered;
    QString backupKept;        // path of the backup left behind, if any
    // After a failure: the file or its logs no longer hold the bytes the run
    // found (a write cut short undone, a log folded in); the backup, kept,
    // holds them.
    bool fileChanged = false;
    int errorNumber = 0;
    QString errorText;

    // Whether anything was found wrong in the file: then the file as it was
    // is kept, and the message says what.
    bool keepsFile() const
    {
        return rowsLost || !heldTwoWays.isEmpty() || readByPages || countersRebuilt || hotJournal || logFolded ||
               encodingOverruled.has_value() || !indexesNotMade.isEmpty() || !objectsNotMade.isEmpty() ||
               !virtualTablesNotMade.isEmpty() || !shadowTablesLeftOut.isEmpty() || !textsNotRun.isEmpty() ||
               !checkFindings.isEmpty() || unaccounted || !unanswered.isEmpty();
    }
    // Whether anything was found or mended beyond a plain copy (a sound file
    // that lacked a table or an index of the program's schema has it made).
    bool anythingFound() const { return keepsFile() || !tablesMadeAnew.isEmpty() || !indexesBuiltAnew.isEmpty(); }
    // A plain success: the engine's check found nothing wrong and nothing
    // was mended; the backup is let go.
    bool plainSuccess() const { return ok && !anythingFound(); }
};

} // namespace dk
