#pragma once

#include "dos/files/HeaderFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <sys/types.h>

namespace dk::dos {

// Files larger than this are not DOS data files: reading one whole is refused.
constexpr qint64 kMaxDosFileSize = 64LL * 1024 * 1024;

// How long a lock held by another program is waited for before the
// operation fails (milliseconds). Tests shorten it.
void setLockWaitMs(int ms);
int lockWaitMs();
// The moment a wait for a lock that starts now gives up: lockWaitMs()
// from now, on the steady clock, which no change of the wall clock moves.
// One wait has one deadline, however often it starts again (the file
// opened again, another lock of the same open).
using LockDeadline = std::chrono::steady_clock::time_point;
LockDeadline lockDeadline();
// Takes a lock on an open descriptor, waiting until the deadline at most
// (trying once when it has passed); 0 when held, else the errno of the
// failure (EAGAIN when another holds it).
int lockWithWait(int fd, qint64 start, qint64 length, bool exclusive, LockDeadline deadline);

// The DOS data folder given, ending in "/". Throws DosError when it is empty
// (the folder is not set).
QString dosFolder(const QString &folder);
// The path of a file of the DOS folder. An existing file is found without
// regard to case ("JOB.LOG" for "Job.log"); a missing one gets the name as
// spelled, which is the name it is created with.
QString dosPath(const QString &folder, const QString &name);
bool dosFileExists(const QString &folder, const QString &name);
// Names of the DOS folder for which match() is true, in sorted order.
QStringList dosFileNames(const QString &folder, const std::function<bool(const QString &)> &match);
// What a file's changes reach the disk by. EachStep: every write, making,
// removal and renaming is on the disk before the call returns (a DOS file:
// whatever comes next may count on it). ByCaller: the caller syncs what its
// order needs (sync()); a journal of DOS writes.
enum class Syncs { EachStep, ByCaller };
// Removes a file; false when that failed (callers that may ignore it do),
// errno then saying why. The same for a rename, which is on the disk when
// it returns. Both are noted in the journal of DOS writes being kept, when
// one is (UndoJournal::noting).
bool removeDosFile(const QString &path, Syncs syncs = Syncs::EachStep);
bool renameDosFile(const QString &from, const QString &to);
// Refuses (DosRefusal) a name that cannot be a file of the DOS folder: empty,
// holding a path separator, a control character or a character DOS forbids.
void checkDosName(const QString &name, const QString &what);

// What says whether a file was written since it was looked at: the file
// under the name (its inode) and the times of its last write and change, in
// nanoseconds. Every write moves the times, by the step of the file
// system's clock: two writes within one step may leave them as they were.
struct FileStamp {
    quint64 inode = 0;
    qint64 modified = 0;
    qint64 changed = 0;
    bool operator==(const FileStamp &) const = default;
};

// One open DOS file: byte access by offset, whole reads and rewrites, and
// locks between processes on byte ranges (open-file-description locks, so
// two opens in one process exclude each other like two stations do).
// While a journal of DOS writes is being kept (UndoJournal::noting), every
// write, rewrite, making and removal of the file is noted in it first, and
// (Syncs::EachStep) is on the disk before it is noted as made.
//
// A file that was not there before a write that failed is not there after
// it, whichever station looks. An open that makes its file holds the whole
// file locked from its making to its close, and when nothing was written to
// it (the first write failed, or none was made) it removes the file, still
// holding that lock, as it closes. Every open, once it holds its first
// lock, makes sure that the name still leads to the very file it holds; a
// file removed or renamed meanwhile (by its maker, by a delete) is opened
// again by its name, so that no write lands in a file under no name. A
// file put under the name later, by a program that takes no lock, is met
// by the save, which confirms before it commits that its writes stand
// under the files' names (WrittenFiles).
class DosFile {
public:
    enum class Mode { ReadWrite, ReadOnly };
    enum class LockKind { Exclusive, Shared };

    // Only a regular file standing under the path is opened, never one
    // through a link, nor a FIFO, device or folder (DosError naming it).
    // ReadWrite creates a missing file, new under its name. Throws DosError.
    // Its changes reach the disk as syncs says.
    explicit DosFile(const QString &path, Mode mode = Mode::ReadWrite, Syncs syncs = Syncs::EachStep);
    ~DosFile();
    DosFile(const DosFile &) = delete;
    DosFile &operator=(const DosFile &) = delete;

    QString path() const { return m_path; }
    QString name() const;
    qint64 size() const;
    // The user who owns the file, and how many names it has.
    uid_t owner() const;
    qint64 links() const;
    FileStamp stamp() const;
    // Up to length bytes from offset; fewer at the end of the file.
    QByteArray read(qint64 offset, qint64 length) const;
    // The whole file; refused when larger than kMaxDosFileSize.
    QByteArray readAll() const;
    // The writes: one that fails, whole or in part (a full disk), leaves the
    // file as it was and throws DosError.
    void write(qint64 offset, const QByteArray &bytes);
    // Writes at the current end of the file.
    void append(const QByteArray &bytes);
    // Makes the file hold exactly content.
    void replaceAll(const QByteArray &content);
    // Puts what was written to the file on the disk (a file of Syncs::EachStep
    // is on it after each write already, but inside a save). Throws DosError.
    void sync();
    // The same with the file's times, as they are now. Throws DosError.
    void syncWhole();
    // Whether this station may set the file's times (markNextWrite): the
    // file is its user's, or its user may set any file's.
    bool timesSettable() const;
    // The next write, once its bytes are in the file, sets the file's time
    // of last write to modified (nanoseconds): a mark by which a later look
    // knows that no other write came after it (any other moves that time to
    // its own). Where the system refuses it (a user who does not own the
    // file) the write goes unmarked.
    void markNextWrite(qint64 modified);
    // Sets the file's time of last write to modified now, with no write
    // (a mark by which a later look knows that nothing wrote it since).
    void markNow(qint64 modified) { setTimeOfLastWrite(modified); }
    // Closes the file, which drops its locks; a file this open made and
    // wrote nothing to goes first (see keep()).
    void close();
    // A file this open made stays when it is closed, written to or not: a
    // file that is to stand empty.
    void keep() { m_keep = true; }
    // Removes the file while its locks are still held (they go with it):
    // false when that failed, errno then saying why (ENOENT when the name
    // no longer leads to this file: nothing else is removed in its place).
    bool removeFile();

    // The layout a rewrite or removal of the file is taken back by, so that
    // what other programs changed in it meanwhile stays: records of
    // recordLength bytes (the first one a header, when one is given);
    // lines when none is set.
    void setLayout(int recordLength);
    void setLayout(int recordLength, const HeaderCodec &header);

    // A held lock, released when the guard goes. Length 0 means to the end
    // of the file and beyond (the whole file).
    class Lock {
    public:
        Lock() = default;
        Lock(Lock &&o) noexcept;
        Lock &operator=(Lock &&o) noexcept;
        ~Lock();
        void release();

    private:
        friend class DosFile;
        DosFile *m_file = nullptr;
        qint64 m_start = 0;
        qint64 m_length = 0;
    };

    // Takes the lock, waiting up to lockWaitMs() for another holder; then
    // fails with DosError 70. The wait is one, with one deadline, when the
    // file under the name changes meanwhile and is opened again. A range
    // already covered by a lock this object holds is not locked again.
    [[nodiscard]] Lock lock(qint64 start, qint64 length, LockKind kind = LockKind::Exclusive);
    [[nodiscard]] Lock lockWhole(LockKind kind = LockKind::Exclusive) { return lock(0, 0, kind); }

private:
    // Opens or makes the file under m_path (the constructor's work); a file
    // it makes is held under its whole-file lock (m_made), waited for until
    // the deadline at most, as is the folder's turn to make a file.
    void open(LockDeadline deadline);
    // Lets the locks of this open go and closes its descriptor.
    void closeDescriptor();
    // Whether the name still leads to the file this open holds.
    bool namesThisFile() const;
    void unlockRange(qint64 start, qint64 length);
    [[noreturn]] void fail(int errnum) const;
    // The write itself, noted by the caller. A write that fails part way
    // leaves the file as it was before it.
    void put(qint64 offset, const QByteArray &bytes);
    // Makes the file length bytes long again and puts was back at offset:
    // what a write that stopped part way changed. What cannot be put back
    // stays for the journal of the save to take back.
    void putBack(qint64 offset, const QByteArray &was, qint64 length);

    // What a write made reaches the disk now (Syncs::EachStep).
    void syncStep();

    QString m_path;
    Mode m_mode;
    Syncs m_syncs;
    int m_fd = -1;
    // This open made the file and holds it whole; what was written to it.
    bool m_made = false;
    bool m_written = false;
    bool m_keep = false;
    // This open made the file, and its name is not on the disk yet: it goes
    // there with the first write's sync.
    bool m_nameUnsynced = false;
    // markNextWrite's, and a mark set and not yet on the disk.
    std::optional<qint64> m_mark;
    void setTimeOfLastWrite(qint64 mark);
    bool m_markUnsynced = false;
    int m_recordLength = 0;
    QByteArray m_header;
    struct Held { qint64 start; qint64 length; };
    std::vector<Held> m_held;
};

} // namespace dk::dos

namespace dk::dos {
// The records of a file that is read as one text: its bytes up to the
// first CR (a rewritten file ends with CR LF after its last record). A CR
// inside the whole records is a damaged file (DosError).
QByteArray textOfRecords(const QByteArray &content, int recordLength, const QString &fileName);
} // namespace dk::dos
