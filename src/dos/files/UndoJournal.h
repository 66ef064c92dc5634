#pragma once

#include "dos/files/DosContext.h"
#include "platform/Outcome.h"
#include "platform/files/OfdLock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace dk::db { class Database; class Row; }

namespace dk::dos {

class DosFile;

// One write of a save into a DOS file, as its journal keeps it: where the
// bytes went and what they replaced, so that it can be taken back.
struct UndoStep {
    enum class Kind {
        Line,     // a line added at the end of a day file
        Counted,  // records added after the records the header counts, and the header raised
        Minutes,  // an employee's day in the minutes file: raised in place, or added at the end
        Record,   // a record rewritten in place with figures of the database (stock.dat)
    };
    Kind kind = Kind::Line;
    QString file;          // its name in the DOS folder
    qint64 offset = 0;     // where the bytes were written
    QByteArray bytes;      // what was written there
    QByteArray was;        // the bytes they replaced ("" past the end of the file)
    int recordLength = 0;  // Counted and Minutes: the file's record length
    QByteArray header;     // Counted: the file's first record before ("" when it had none)
    bool created = false;  // the file was missing or held no whole record before
    bool done = false;     // the write was made whole
    bool undone = false;   // the write has been taken back
};

// The DOS writes of one save whose database transaction has not committed
// yet, kept in a journal file beside the database. The save's transaction
// and the DOS files cannot commit as one: the save writes the DOS files
// just before its commit, each write noted in the journal before it is
// made. When the save commits, the journal goes (finish). When the save
// fails, it takes its writes back after its rollback (takeBack). When the
// program is killed in between, the journal stays, and the next refresh or
// start of any station takes back the writes of a save whose transaction
// did not commit (undoAbandonedSaves), and removes the journals of saves
// that ended. The journal is locked while its save runs, so that no other
// station takes back the writes of a save that is still going.
class UndoJournal {
public:
    // A journal for a save on db (made beside its file) writing into the
    // DOS folder; moda: the MODA row the save's transaction writes, by
    // which a later look learns whether that transaction committed. Throws
    // DosError when the journal cannot be made.
    UndoJournal(db::Database &db, const db::Row &moda, const QString &dosFolder);
    // A journal neither finished nor taken back stays, unlocked, as a
    // killed program leaves it.
    ~UndoJournal();
    UndoJournal(const UndoJournal &) = delete;
    UndoJournal &operator=(const UndoJournal &) = delete;

    // Notes a write before it is made (under the file's lock); its number.
    // Throws DosError when the journal cannot be written (then nothing
    // must be written to the file).
    int noteWrite(const UndoStep &step);
    // Notes that the write has been made.
    void noteWritten(int step);
    // The save's transaction committed: the journal goes.
    void finish();
    // The save failed and its transaction was rolled back: the writes
    // noted are taken back (what cannot be, the next refresh takes back).
    // The journal stays until the next refresh removes it. Nothing is thrown.
    void takeBack();

private:
    QString m_path;
    QString m_dosFolder;
    files::LockFile m_lock;
    std::unique_ptr<DosFile> m_file;
    QList<UndoStep> m_steps;
};

// A save's DOS writes with a journal: made in journal for the MODA row the
// save's transaction writes, and set in the context the writers are given.
// Throws DosError when the journal cannot be made.
Context journalled(const Context &context, std::optional<UndoJournal> &journal, db::Database &db, const db::Row &moda);
// After the save's transaction, when it had a journal: the journal goes
// when the save was done (committed), and its writes are taken back when not.
void settleJournal(std::optional<UndoJournal> &journal, const dk::Outcome &saved);

// Takes back the DOS writes of every save whose program ended before its
// transaction committed or before it took them back itself: the journals
// beside db's file, against the DOS folder. A journal whose save committed
// just goes; the journal of a save still running is left alone. Done, or
// failed naming a journal whose writes could not be taken back (it stays,
// to be taken back by the next refresh).
dk::Outcome undoAbandonedSaves(db::Database &db, const QString &dosFolder);

// Whether a journal lies beside db's file: a save is writing the DOS files,
// or took its writes back, or a program ended in the middle of one; in each
// case the DOS files read meanwhile may have held writes that are gone.
bool savesPending(db::Database &db);

// Takes one write back from the DOS folder, when it is still there (a write
// not noted as made may never have reached the file). Throws DosError.
void takeBackStep(const QString &dosFolder, const UndoStep &step);

} // namespace dk::dos
