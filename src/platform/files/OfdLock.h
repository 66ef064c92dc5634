#pragma once

#include <QString>
#include <sys/types.h>

namespace dk::files {

// Locks between processes on a byte range of an open file, held by the open
// file description (fcntl F_OFD_SETLK/F_OFD_SETLKW): two opens in one process
// exclude each other like two processes do, and closing some other descriptor
// of the same file does not drop them.
class OfdLock {
public:
    enum class Kind { Shared, Exclusive };
    // Returns false when the range is held by someone else (wait = false) or
    // when the lock call fails.
    static bool lock(int fd, off_t start, off_t length, Kind kind, bool wait);
    static bool unlock(int fd, off_t start, off_t length);
};

// A whole-range lock on a file of its own, held for the object's life. The
// lock is on the file the path names once it is taken: a holder that removes
// its lock file before letting go (releaseAndRemove) leaves no one holding a
// lock on a file that is gone, and one who meets that moment takes the lock
// on the file the name names next. The lock file is opened only as a
// regular file standing under its name, and made new when nothing stands
// there: never through a link, never waiting on a FIFO.
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // Opens (creating when needed) the file and takes the lock without
    // waiting. A lock file made here takes the rights of the file rightsOf
    // names, when given: its read and write bits, its group, and its owner
    // where the process may give them, so that every user who may write that
    // file may take the lock.
    bool acquire(const QString &path, OfdLock::Kind kind, const QString &rightsOf = {});
    void release();
    // Removes the lock file while the lock is still held, then lets go: for
    // a holder that made the file (made()) and leaves nothing behind.
    void releaseAndRemove();
    bool held() const { return m_fd >= 0; }
    // Whether the last acquire made the lock file (it was not there).
    bool made() const { return m_made; }
    // Why the last acquire failed: the system's error number when the lock
    // file could not be opened or made (a folder that cannot be written, a
    // disk with no room or no inode left), 0 when someone else holds it.
    int failure() const { return m_failure; }
    // Words naming the lock file and why it could not be taken when it
    // stands there and is not the program's to take: not a regular file, or
    // one this user may not write for an exclusive lock (whose it is, its
    // rights); "" otherwise (failure() tells a file that could not be made).
    QString refusal() const { return m_refusal; }

private:
    int m_fd = -1;
    QString m_path;
    bool m_made = false;
    int m_failure = 0;
    QString m_refusal;
};

} // namespace dk::files
