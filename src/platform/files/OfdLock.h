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

// A whole-range lock on a file of its own, held for the object's life.
class LockFile {
public:
    LockFile() = default;
    ~LockFile();
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    // Opens (creating when needed) the file and takes the lock without waiting.
    bool acquire(const QString &path, OfdLock::Kind kind);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace dk::files
