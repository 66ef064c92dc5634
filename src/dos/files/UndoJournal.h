#pragma once

#include "dos/files/DosContext.h"
#include "dos/files/DosFile.h"
#include "dos/files/WrittenFiles.h"
#include "platform/Outcome.h"
#include "platform/files/OfdLock.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace dk::db { class Database; class Row; }

namespace dk::dos {

// What the take-back of a write changes in its file, noted in the journal
// before it is made, so that a take-back cut short by a kill is known by the
// next: from offset at, the bytes before (of a file of sizeBefore bytes)
// give way to after; removes: the file goes. A change within the file's
// length holds whole records (a figure's record, the bytes of the write it
// takes back), never a piece of one whose digits others may write again.
// stamp: the file's when the change was noted, under the take-back's lock
// (none in a journal of an earlier version of the program): a file with
// that stamp still has not been written since, not by the take-back either.
// mark: the time of last write the take-back's write gives the file (a
// figure's, moved in place), of the grain its file system keeps: a file
// whose time of last write is still the mark has not been written since
// that write. unmarked: a figure's write the station could not mark (it may
// not set the file's times), which no later look can tell from the DOS
// version's writing the same (or a change of a figure's file that is not
// made in place, which needs no mark). rest: of a figure's change, a digest
// of the file's bytes outside the records it changes, as noted: a file whose
// other bytes are no longer those, or that holds more, was written since
// elsewhere than there.
struct TakeBackChange {
    qint64 at = 0;
    qint64 sizeBefore = 0;
    QByteArray before;
    QByteArray after;
    bool removes = false;
    std::optional<FileStamp> stamp;
    std::optional<qint64> mark;
    bool unmarked = false;
    std::optional<QByteArray> rest;
};

// One write of a save into a DOS file, as its journal keeps it: where the
// bytes went and what they replaced, so that it can be taken back.
struct UndoStep {
    enum class Kind {
        Line,     // bytes written at the end of a file (a day file's line)
        Counted,  // records added after the records the header counts, and the header raised
        Minutes,  // a record of an employee's day in the minutes file: moved in place, or appended at the end
        Figures,  // a record whose figures moved in place by the save's difference (a stock item's)
        Record,   // bytes rewritten in place (a record)
        Whole,    // the file rewritten whole, or made
        Removed,  // the file removed
    };
    Kind kind = Kind::Line;
    QString file;          // its name in the DOS folder
    qint64 offset = 0;     // where the bytes were written
    QByteArray bytes;      // what was written there (Whole: what the file holds after; Minutes noted by an
                           // earlier version of the program: the day's record, then the records it moved along)
    QByteArray was;        // the bytes they replaced ("" past the end of the file; Whole, Removed: the file before)
    int recordLength = 0;  // Counted and Minutes: the file's record length; Whole, Removed: its records' (0: lines)
    QByteArray header;     // Counted: the file's first record before ("" when it had none)
    bool created = false;  // the file was missing or held no whole record before (Whole: missing)
    // The file's stamp when the write was noted, under its lock, and the
    // mark the write gives its time of last write (none: a station that may
    // not set the file's times, a file missing then, or a journal of an
    // earlier version of the program): by them a later look knows whether
    // anything but the program wrote the file since.
    std::optional<FileStamp> stamp;
    std::optional<qint64> mark;
    bool done = false;     // the write was made whole
    bool undone = false;   // the write has been taken back
    QByteArray codec;      // Counted, Whole, Removed: the name of the file's header (headerCodecNamed), "" none;
                           // Figures: the name of the record's figures (movedFiguresNamed)
    std::optional<TakeBackChange> takingBack; // the change a take-back of it noted last, not noted as made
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
// station takes back the writes of a save that is still going. Each step
// is on the disk before the step that counts on it: the journal, whole
// under its name with its first note, and each note, before the write it
// announces; the save's writes (WrittenFiles) before any is noted as made
// and before the commit; the commit (SaveJournal::save) before the journal
// goes; a take-back's note of its change before the change, and the change
// before it is noted as made. The journal's removal is not waited for:
// nothing is decided on its absence before that is on the disk.
//
// The writes are noted where DOS bytes are written: while a Recording
// lives, every write, rewrite, making, removal and renaming of a DOS file
// on its thread is noted in the journal first, whichever writer makes it.
// A writer whose change needs a take-back of its own (records counted by a
// header, an employee's minutes, a stock item's figures) notes it itself,
// its writes Quiet.
//
// A take-back that cannot know whether a write of a figure landed (its
// record changed since, and the write was never noted as made) writes a
// notice into the journal: which record may hold how much too much. A
// journal holding notices stays, its writes taken back, until a road that
// tells the user (the start-up and periodic refreshes) tells them and
// removes it.
class UndoJournal {
public:
    // A journal for a save on db (made beside its file) writing into the
    // DOS folder; moda: the MODA row the save's transaction writes, by
    // which a later look learns whether that transaction committed. Throws
    // DosError when the journal cannot be made.
    UndoJournal(db::Database &db, const db::Row &moda, const QString &dosFolder);
    // The same for a save of any other kind: the journal adds a row of its
    // own to the save's transaction on db (which must be running), by which
    // a later look learns whether it committed. Throws DosError or DbError.
    UndoJournal(db::Database &db, const QString &dosFolder);
    // A journal neither finished nor taken back stays, unlocked, as a
    // killed program leaves it.
    ~UndoJournal();
    UndoJournal(const UndoJournal &) = delete;
    UndoJournal &operator=(const UndoJournal &) = delete;

    // Notes a write before it is made (under the file's lock); its number.
    // Throws DosError when the journal cannot be written (then nothing
    // must be written to the file).
    int noteWrite(const UndoStep &step);
    // The same for a write into f, which it notes with the file's stamp and
    // the mark it has f give its next write (where the station may set the
    // file's times). A writer whose step makes more than one write gives
    // each the step's mark (markOf).
    int noteWrite(UndoStep step, DosFile &f);
    std::optional<qint64> markOf(int step) const { return m_steps.value(step).mark; }
    // Notes that the write has been made: in the journal at once, or, inside
    // a save (whose writes reach the disk together), once they are on the
    // disk (writtenOnDisk): a write is never noted as made before it is.
    void noteWritten(int step);
    // The save's writes are on the disk: those made are noted so. Throws
    // DosError when the journal cannot be written.
    void writtenOnDisk();
    // The writes noted on the DOS file of that name went into a file no
    // name leads to any more (another program put a file under its name
    // meanwhile). When what stands under the name holds none of them, none
    // is taken back from it: its bytes are not this save's. Noted, so that
    // a later take-back leaves them too. Throws DosError.
    void notUnderItsName(const QString &file);
    // The save's transaction committed: the journal goes.
    void finish();
    // The save failed and its transaction was rolled back: the writes
    // noted are taken back (what cannot be, the next refresh takes back).
    // The journal stays, with any notice of the take-back, until the next
    // refresh tells the notices and removes it. Nothing is thrown.
    void takeBack();

    // Writes step's bytes at its offset in f, noted in the journal the
    // writes of this thread are noted in (when there is one) as that step:
    // before the write, and as made after it. The writers whose change
    // needs a take-back of its own write so. Throws DosError.
    static void writeNoted(DosFile &f, const UndoStep &step);

    // The journal the DOS writes of this thread are noted in now, or
    // nullptr (no Recording, or a Quiet one). A journal a Recording makes
    // at its first write that cannot be made throws DosError.
    static UndoJournal *noting();
    // Whether this thread's DOS writes are being noted (a journal made at
    // the first write not made yet).
    static bool recording();

    // While one lives, this thread's DOS writes are noted in a journal:
    // the one given, or the one make gives at the first write (called once
    // for each write; it makes the journal at its first call). A Recording
    // of no journal stops the noting within it.
    class Recording {
    public:
        explicit Recording(UndoJournal *journal);
        explicit Recording(std::function<UndoJournal *()> make);
        ~Recording();
        Recording(const Recording &) = delete;
        Recording &operator=(const Recording &) = delete;

    private:
        friend class UndoJournal;
        UndoJournal *m_journal = nullptr;
        std::function<UndoJournal *()> m_make;
        Recording *m_outer = nullptr;
    };
    // While one lives, this thread's DOS writes are not noted: a writer
    // has noted them already, or they are the journal's own.
    class Quiet {
    public:
        Quiet();
        ~Quiet();
        Quiet(const Quiet &) = delete;
        Quiet &operator=(const Quiet &) = delete;
    };

private:
    // Makes the journal file, locked, its first line head, under the name
    // of a journal being made.
    void open(db::Database &db, const QByteArray &head);
    // Gives it the name of a journal, on the disk: done once its first line
    // and first note are on the disk, before the first write it announces.
    // Throws DosError naming the file as it is named then.
    void takeItsName();

    QString m_path; // as it is named now
    bool m_named = false;
    QString m_dosFolder;
    files::LockFile m_lock;
    std::unique_ptr<DosFile> m_file;
    QList<UndoStep> m_steps;
    QList<int> m_notNoted; // made, not yet noted so in the file
};

// What the take-back of abandoned saves left where it was: each file under
// a journal's name that it refused or could not take back, told in words
// that give its whole path, what it holds back and what the user can do;
// and the DOS files those journals name, which no load reads while they
// stay. A file that is no journal of the program's names none: it holds
// nothing back.
struct HeldBack {
    QStringList problems;
    QStringList files;    // DOS file names, as the journals spell them
    QStringList journals; // the names of the files left, in the data folder
    // What the take-back could not know (a write of a figure that may have
    // stayed): told to the user, holding nothing back.
    QStringList notices;
    bool ok() const { return problems.isEmpty(); }
    // Whether file (a name of the DOS folder) is held back, without regard to case.
    bool holds(const QString &file) const;
    void add(const QString &problem, const QString &journal, const QStringList &named);
};

// What a take-back does with the notices of the journals it meets. Keep:
// a journal holding notices stays (the roads that cannot tell the user: a
// save's take-back before its writes, start-up's before its refresh, the
// import's and the chosen items' refresh). Tell: they go into held's
// notices, each written to the error log, and the journal goes (the
// start-up and periodic refreshes, which tell the user).
enum class Notices { Keep, Tell };

// Takes back the DOS writes of every save whose program ended before its
// transaction committed or before it took them back itself: the journals
// beside db's file, against the DOS folder. A journal whose save committed
// just goes; the journal of a save still running is left alone. A journal
// that cannot be taken back stays, to be taken back by the next refresh,
// and holds back the files it names; what stays is told in held. With tidy,
// the rows by which the journals that are gone knew their commits go too
// (a write on db).
HeldBack takeBackAbandonedSaves(db::Database &db, const QString &dosFolder, bool tidy = true, Notices notices = Notices::Keep);
// The same as an outcome: done, or failed with held's problems, one a line.
// The notices are kept.
dk::Outcome undoAbandonedSaves(db::Database &db, const QString &dosFolder, bool tidy = true);
// The same at a start: on the database file, against the DOS folder when
// there is one; what could not be done, one text a problem.
QStringList undoAbandonedSaves(const QString &dbPath, const QString &dosFolder);

// Whether a journal lies beside db's file: a save is writing the DOS files,
// or took its writes back, or a program ended in the middle of one; in each
// case the DOS files read meanwhile may have held writes that are gone.
// The files a take-back left (held) do not count: what they name is not read.
bool savesPending(db::Database &db, const HeldBack &held = {});

// Whether a name of the data folder is one a journal of DOS writes takes
// ("dos-writes-<id>.journal", or ".new" while it is being made).
bool isJournalName(const QString &fileName);

// The program's own writes of a step's file after the step, as its journal
// noted them, in the order they were made: the later steps' writes of the
// save, then the take-backs of those steps: the file's stamp before each,
// and the mark it gave the file. nullopt: one of them was noted without the
// file's stamp, so whether another program wrote between is not known.
// made: no earlier time of the file need lead to the write's: it made the
// file anew where none stood (the save's opening of a missing file, its
// stamp none; a take-back making again a file the save removed), or it is
// a take-back that judged the file before it wrote and marked it at its
// note (markedBefore: the note's time of last write is that mark).
struct LaterWrite {
    FileStamp before;
    std::optional<qint64> mark;
    bool made = false;
    bool markedBefore = false;
};
using LaterWrites = std::optional<QList<LaterWrite>>;

// Takes one write back from the DOS folder. How its records read now (as
// before the save, as the save wrote them, a piece of it, moved or written
// over by others since), whether it or a take-back of it is known to have
// landed, and whether anything but the program's own writes (its later
// steps, later, and their take-backs) wrote the file since give the act,
// through one table (TakeBackTable.h): its change comes out, keeping what
// others wrote since (a figure loses only the save's difference, a file
// rewritten whole gets back only what the rewrite changed, where it changed
// it); it stays, where nothing of it is there; or it stays and the notice
// that names the file and the record is returned ("" otherwise), where the
// program cannot know whether the bytes are the save's. A file the save
// made is removed only when it is the file of owner (the user whose run
// kept the journal). Each change it makes of a file is handed to noteFirst
// before it is made, and made once noteFirst returns, on the disk when it
// returns; a take-back whose change was so noted and never noted as made
// (takingBack) is judged again the same way. Throws DosError.
using NoteTakeBack = std::function<void(const TakeBackChange &)>;
QString takeBackStep(const QString &dosFolder, const UndoStep &step, uid_t owner, const NoteTakeBack &noteFirst = {},
                     const LaterWrites &later = QList<LaterWrite>());

} // namespace dk::dos
