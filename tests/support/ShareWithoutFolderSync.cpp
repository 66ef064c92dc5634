// A library the tests load into a child program before all others
// (LD_PRELOAD) to play a shared folder whose file system cannot write a
// folder to the disk on its own, as a VirtualBox or 9p shared folder, some
// Ceph mounts and CIFS on older kernels: for the folder that
// DRAVICK_SHARE_IN names and everything under it, statfs and fstatfs say
// 9p (a network file system, where the database keeps a rollback journal),
// and fsync and fdatasync of a folder there answer EINVAL, as those file
// systems answer it. With DRAVICK_SHARE_EIO_FROM=ending, the share's disk
// fails from the first sync of a file there whose name has that ending on:
// that sync and every later one of a file or folder there answer EIO. Every
// other call, and every call on a file elsewhere, goes to the C library as
// it is.
#undef _FILE_OFFSET_BITS // statfs and statfs64 are both defined here, each under its own name

#include "DescriptorPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr unsigned long kNineP = 0x01021997UL;

bool inShare(const char *path)
{
    static const char *share = std::getenv("DRAVICK_SHARE_IN");
    if (!share || !*share || !path)
        return false;
    size_t n = std::strlen(share);
    while (n > 1 && share[n - 1] == '/')
        --n;
    return std::strncmp(path, share, n) == 0 && (path[n] == '/' || path[n] == '\0');
}

bool descriptorInShare(int fd)
{
    char file[PATH_MAX];
    return dk::test::descriptorPath(fd, file) && inShare(file);
}

bool pathInShare(const char *path)
{
    if (!path)
        return false;
    char whole[PATH_MAX];
    const int saved = errno;
    const bool found = ::realpath(path, whole) != nullptr;
    errno = saved;
    return found ? inShare(whole) : inShare(path);
}

bool folderInShare(int fd)
{
    struct stat st {};
    const int saved = errno;
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    errno = saved;
    return folder && descriptorInShare(fd);
}

template <typename F>
F itself(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

int refusedAsTheShareRefusesIt()
{
    errno = EINVAL;
    return -1;
}

// Whether the share's disk fails this sync of fd: it does from the first
// sync of a file there whose name ends as DRAVICK_SHARE_EIO_FROM says on.
bool diskFails(int fd)
{
    static const char *ending = std::getenv("DRAVICK_SHARE_EIO_FROM");
    static bool failing = false;
    if (!ending || !*ending)
        return false;
    char file[PATH_MAX];
    const int saved = errno;
    const bool there = dk::test::descriptorPath(fd, file) && inShare(file);
    errno = saved;
    if (!there)
        return false;
    const size_t n = std::strlen(file), e = std::strlen(ending);
    if (n >= e && std::strcmp(file + n - e, ending) == 0)
        failing = true;
    return failing;
}

int failedAsTheDiskFailsIt()
{
    errno = EIO;
    return -1;
}

} // namespace

extern "C" {

int fsync(int fd)
{
    static auto call = itself<int (*)(int)>("fsync");
    if (diskFails(fd))
        return failedAsTheDiskFailsIt();
    return folderInShare(fd) ? refusedAsTheShareRefusesIt() : call(fd);
}

int fdatasync(int fd)
{
    static auto call = itself<int (*)(int)>("fdatasync");
    if (diskFails(fd))
        return failedAsTheDiskFailsIt();
    return folderInShare(fd) ? refusedAsTheShareRefusesIt() : call(fd);
}

int statfs(const char *path, struct statfs *buf)
{
    static auto call = itself<int (*)(const char *, struct statfs *)>("statfs");
    const int rc = call(path, buf);
    if (rc == 0 && pathInShare(path))
        buf->f_type = kNineP;
    return rc;
}

int statfs64(const char *path, struct statfs64 *buf)
{
    static auto call = itself<int (*)(const char *, struct statfs64 *)>("statfs64");
    const int rc = call(path, buf);
    if (rc == 0 && pathInShare(path))
        buf->f_type = kNineP;
    return rc;
}

int fstatfs(int fd, struct statfs *buf)
{
    static auto call = itself<int (*)(int, struct statfs *)>("fstatfs");
    const int rc = call(fd, buf);
    if (rc == 0 && descriptorInShare(fd))
        buf->f_type = kNineP;
    return rc;
}

int fstatfs64(int fd, struct statfs64 *buf)
{
    static auto call = itself<int (*)(int, struct statfs64 *)>("fstatfs64");
    const int rc = call(fd, buf);
    if (rc == 0 && descriptorInShare(fd))
        buf->f_type = kNineP;
    return rc;
}

} // extern "C"
