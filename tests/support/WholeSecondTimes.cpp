// A library the tests load into a child program before all others
// (LD_PRELOAD) to play a file system that keeps its files' times in whole
// seconds (FAT, ext2 and ext3 with small inodes, older shares), where no
// loop mount of one can be made: for a file under the folder that
// DRAVICK_WHOLE_SECONDS_IN names, every time the program reads (stat,
// fstat, statx and their kin) and every time it sets (futimens,
// utimensat) keeps whole seconds, as such a file system stores them.
// Every other call, and every call on a file elsewhere, goes to the C
// library as it is.
#include "DescriptorPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Whether path lies in the folder of whole seconds.
bool inFolder(const char *path)
{
    static const char *folder = std::getenv("DRAVICK_WHOLE_SECONDS_IN");
    if (!folder || !*folder || !path)
        return false;
    const size_t n = std::strlen(folder);
    return std::strncmp(path, folder, n) == 0 && (path[n] == '/' || path[n] == '\0' || folder[n - 1] == '/');
}

bool fileInFolder(int fd)
{
    char file[PATH_MAX];
    return dk::test::descriptorPath(fd, file) && inFolder(file);
}

// The path a call names beside its folder descriptor, made whole.
bool namedInFolder(int dirfd, const char *path)
{
    if (!path)
        return false;
    if (path[0] == '/' || dirfd == AT_FDCWD) {
        if (path[0] == '/')
            return inFolder(path);
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        std::strncat(cwd, "/", sizeof cwd - std::strlen(cwd) - 1);
        std::strncat(cwd, path, sizeof cwd - std::strlen(cwd) - 1);
        return inFolder(cwd);
    }
    char folder[PATH_MAX];
    if (!dk::test::descriptorPath(dirfd, folder))
        return false;
    if (!*path)
        return inFolder(folder);
    std::strncat(folder, "/", sizeof folder - std::strlen(folder) - 1);
    std::strncat(folder, path, sizeof folder - std::strlen(folder) - 1);
    return inFolder(folder);
}

void wholeSeconds(struct stat *st)
{
    st->st_atim.tv_nsec = 0;
    st->st_mtim.tv_nsec = 0;
    st->st_ctim.tv_nsec = 0;
}

void wholeSeconds(struct statx *st)
{
    st->stx_atime.tv_nsec = 0;
    st->stx_mtime.tv_nsec = 0;
    st->stx_ctime.tv_nsec = 0;
    st->stx_btime.tv_nsec = 0;
}

// The times asked for as the file system stores them.
void wholeSeconds(const struct timespec *in, struct timespec *out)
{
    for (int i = 0; i < 2; ++i) {
        out[i] = in ? in[i] : timespec{0, UTIME_NOW};
        if (out[i].tv_nsec != UTIME_NOW && out[i].tv_nsec != UTIME_OMIT)
            out[i].tv_nsec = 0;
    }
}

template <class F>
F next(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fstat(int fd, struct stat *st)
{
    static auto real = next<int (*)(int, struct stat *)>("fstat");
    const int rc = real(fd, st);
    if (rc == 0 && fileInFolder(fd))
        wholeSeconds(st);
    return rc;
}

int fstat64(int fd, struct stat64 *st)
{
    return fstat(fd, reinterpret_cast<struct stat *>(st));
}

int stat(const char *path, struct stat *st)
{
    static auto real = next<int (*)(const char *, struct stat *)>("stat");
    const int rc = real(path, st);
    if (rc == 0 && namedInFolder(AT_FDCWD, path))
        wholeSeconds(st);
    return rc;
}

int stat64(const char *path, struct stat64 *st)
{
    return stat(path, reinterpret_cast<struct stat *>(st));
}

int lstat(const char *path, struct stat *st)
{
    static auto real = next<int (*)(const char *, struct stat *)>("lstat");
    const int rc = real(path, st);
    if (rc == 0 && namedInFolder(AT_FDCWD, path))
        wholeSeconds(st);
    return rc;
}

int lstat64(const char *path, struct stat64 *st)
{
    return lstat(path, reinterpret_cast<struct stat *>(st));
}

int fstatat(int dirfd, const char *path, struct stat *st, int flags)
{
    static auto real = next<int (*)(int, const char *, struct stat *, int)>("fstatat");
    const int rc = real(dirfd, path, st, flags);
    if (rc == 0 && namedInFolder(dirfd, path))
        wholeSeconds(st);
    return rc;
}

int fstatat64(int dirfd, const char *path, struct stat64 *st, int flags)
{
    return fstatat(dirfd, path, reinterpret_cast<struct stat *>(st), flags);
}

int statx(int dirfd, const char *path, int flags, unsigned int mask, struct statx *st)
{
    static auto real = next<int (*)(int, const char *, int, unsigned int, struct statx *)>("statx");
    const int rc = real(dirfd, path, flags, mask, st);
    const bool byDescriptor = path && !*path && (flags & AT_EMPTY_PATH);
    if (rc == 0 && (byDescriptor ? fileInFolder(dirfd) : namedInFolder(dirfd, path)))
        wholeSeconds(st);
    return rc;
}

int futimens(int fd, const struct timespec times[2])
{
    static auto real = next<int (*)(int, const struct timespec *)>("futimens");
    if (!fileInFolder(fd))
        return real(fd, times);
    struct timespec kept[2];
    wholeSeconds(times, kept);
    return real(fd, kept);
}

int utimensat(int dirfd, const char *path, const struct timespec times[2], int flags)
{
    static auto real = next<int (*)(int, const char *, const struct timespec *, int)>("utimensat");
    if (!(path ? namedInFolder(dirfd, path) : fileInFolder(dirfd)))
        return real(dirfd, path, times, flags);
    struct timespec kept[2];
    wholeSeconds(times, kept);
    return real(dirfd, path, kept, flags);
}

} // extern "C"
