#include "EngineSetUp.h"

#include "CommitOnTheDisk.h"

#include "../files/DiskSync.h"
#include "../files/EngineFiles.h"
#include "../files/HeldFolder.h"

#include <QString>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::db {

namespace {

// A path into a folder a run holds (files::HeldFolder) is taken through
// the folder's descriptor by each of the engine's system calls on a name:
// the folder and the name in it ("." for the folder itself, whose temporary
// files and journals' folder the engine looks at and writes to the disk).
struct AtName {
    int folder = AT_FDCWD;
    const char *name = nullptr;
};

AtName atName(const char *path)
{
    const char *name = nullptr;
    const int folder = files::HeldFolder::folderOf(path, &name);
    if (folder < 0)
        return {AT_FDCWD, path};
    return {folder, name ? name : "."};
}

// The engine's system call to open a file: never waits on a FIFO that
// stands under the name (the engine opens a journal to read it, which
// waits for a writer), and refuses it as a file that cannot be opened.
int openWithoutWaiting(const char *path, int flags, int mode)
{
    const AtName at = atName(path);
    const int fd = ::openat(at.folder, at.name, flags | O_NONBLOCK, mode);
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
    // The files layer knows what the engine holds, and opens none of it.
    files::engineOpened(fd);
    return fd;
}

int accessOf(const char *path, int mode)
{
    const AtName at = atName(path);
    return ::faccessat(at.folder, at.name, mode, 0);
}

int statOf(const char *path, struct stat *st)
{
    const AtName at = atName(path);
    return ::fstatat(at.folder, at.name, st, 0);
}

int lstatOf(const char *path, struct stat *st)
{
    const AtName at = atName(path);
    return ::fstatat(at.folder, at.name, st, AT_SYMLINK_NOFOLLOW);
}

int unlinkOf(const char *path)
{
    const AtName at = atName(path);
    return ::unlinkat(at.folder, at.name, 0);
}

// The engine's system call to close a file: the file is no longer counted
// as the engine's once it holds no descriptor of it.
int closeOfEngine(int fd)
{
    return files::engineCloses(fd);
}

// The engine's own way of naming files, but for a path through a folder
// held by descriptor, which it would follow back to the folder's name.
sqlite3_vfs g_engineFiles;
int (*g_fullPathOfSystem)(sqlite3_vfs *, const char *, int, char *) = nullptr;

int fullPath(sqlite3_vfs *vfs, const char *path, int size, char *out)
{
    const char *name = nullptr;
    if (files::HeldFolder::folderOf(path, &name) < 0)
        return g_fullPathOfSystem(vfs, path, size, out);
    if (std::strlen(path) >= size_t(size))
        return SQLITE_CANTOPEN;
    std::strcpy(out, path);
    return SQLITE_OK;
}

// The engine's removal of a file. Where it asks for the folder to be
// written to the disk after the removal (a rollback journal's, which
// commits, when the connection syncs in full), the folder is written as the
// program writes its own: a file system that keeps no folder to write
// (EINVAL, ENOTSUP) has nothing more to do, and any other error, which
// comes after the removal made the commit, is noted for the connection to
// tell (CommitOnTheDisk.h) while the engine goes on as committed.
int (*g_deleteOfSystem)(sqlite3_vfs *, const char *, int) = nullptr;

int deleteFile(sqlite3_vfs *vfs, const char *path, int syncFolder)
{
    const int rc = g_deleteOfSystem(vfs, path, 0);
    if (rc != SQLITE_OK || (syncFolder & 1) == 0)
        return rc;
    if (const int error = files::syncFolderOf(QString::fromLocal8Bit(path)); error != 0)
        noteFolderNotWritten(path, error);
    return SQLITE_OK;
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
        if (system->iVersion >= 3 && system->xSetSystemCall) {
            system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openWithoutWaiting));
            system->xSetSystemCall(system, "access", reinterpret_cast<sqlite3_syscall_ptr>(&accessOf));
            system->xSetSystemCall(system, "stat", reinterpret_cast<sqlite3_syscall_ptr>(&statOf));
            system->xSetSystemCall(system, "lstat", reinterpret_cast<sqlite3_syscall_ptr>(&lstatOf));
            system->xSetSystemCall(system, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(&unlinkOf));
            system->xSetSystemCall(system, "close", reinterpret_cast<sqlite3_syscall_ptr>(&closeOfEngine));
        }
        g_engineFiles = *system;
        g_engineFiles.zName = "dravick";
        g_fullPathOfSystem = system->xFullPathname;
        g_engineFiles.xFullPathname = &fullPath;
        g_deleteOfSystem = system->xDelete;
        g_engineFiles.xDelete = &deleteFile;
        return sqlite3_vfs_register(&g_engineFiles, 1) == SQLITE_OK;
    }();
    (void)done;
}

} // namespace dk::db
