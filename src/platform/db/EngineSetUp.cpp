#include "EngineSetUp.h"

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::db {

namespace {

// The engine's system call to open a file: never waits on a FIFO that
// stands under the name (the engine opens a journal to read it, which
// waits for a writer), and refuses it as a file that cannot be opened.
int openWithoutWaiting(const char *path, int flags, int mode)
{
    const int fd = ::open(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return fd;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now >= 0)
            ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK);
    }
    return fd;
}

} // namespace

void setUpEngine()
{
    static const bool done = [] {
        // Before anything starts the engine: the block of some 80 KB ahead
        // of need made the C library give memory back and take it again for
        // every statement of a long load (the CHECKs of the form typeof(x)
        // IN (...) open small work tables for every row written), ten to
        // twenty times slower.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
        if (!system)
            return false;
        if (system->iVersion < 3 || !system->xSetSystemCall)
            return false;
        return system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openWithoutWaiting)) == SQLITE_OK;
    }();
    (void)done;
}

} // namespace dk::db
