// A library the tests load into a child program before all others
// (LD_PRELOAD) to play a file system that takes no locks, as a network share
// without a lock manager: every lock call (fcntl's lock commands, flock) on a
// file under the folder that DRAVICK_NO_LOCKS_IN names (or on that file,
// when it names one) fails with ENOLCK.
// Every other call, and every call on a file elsewhere, goes to the C
// library as it is. The database engine takes its locks through fcntl64 (its
// table of system calls is bound by the dynamic linker), so it meets the
// same refusals as the program's own locks.
#undef _FILE_OFFSET_BITS // fcntl and fcntl64 are both defined here, each under its own name

#include "DescriptorPath.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using FcntlFunction = int (*)(int, int, ...);
using FlockFunction = int (*)(int, int);

bool isLockCommand(int command)
{
    switch (command) {
    case F_SETLK:
    case F_SETLKW:
    case F_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
    case F_OFD_GETLK:
        return true;
    default:
        return false;
    }
}

// Whether the descriptor is open on a file under the folder, or on the file
// (named by its path without links, as the system names the descriptor's
// file).
bool underTheFolder(int fd)
{
    const char *folder = std::getenv("DRAVICK_NO_LOCKS_IN");
    if (!folder || !*folder)
        return false;
    char file[PATH_MAX];
    if (!dk::test::descriptorPath(fd, file))
        return false;
    size_t length = std::strlen(folder);
    while (length > 1 && folder[length - 1] == '/')
        --length;
    return std::strncmp(file, folder, length) == 0 && (file[length] == '/' || file[length] == '\0');
}

int refused()
{
    errno = ENOLCK;
    return -1;
}

// A call of fcntl or fcntl64 by that name: refused for a lock on a file
// of the folder, else made as asked.
int fcntlCall(const char *name, int fd, int command, void *argument)
{
    if (isLockCommand(command) && underTheFolder(fd))
        return refused();
    static FcntlFunction fcntlItself = reinterpret_cast<FcntlFunction>(::dlsym(RTLD_NEXT, "fcntl"));
    static FcntlFunction fcntl64Itself = reinterpret_cast<FcntlFunction>(::dlsym(RTLD_NEXT, "fcntl64"));
    const FcntlFunction itself = std::strcmp(name, "fcntl64") == 0 && fcntl64Itself ? fcntl64Itself : fcntlItself;
    return itself(fd, command, argument);
}

} // namespace

extern "C" {

// The argument is a pointer or a whole number by the command; it is passed
// on as the C library takes it, a word either way.
#define DK_NO_LOCKS_FCNTL(name)                                  \
    int name(int fd, int command, ...)                           \
    {                                                            \
        va_list arguments;                                       \
        va_start(arguments, command);                            \
        void *argument = va_arg(arguments, void *);              \
        va_end(arguments);                                       \
        return fcntlCall(#name, fd, command, argument);          \
    }
DK_NO_LOCKS_FCNTL(fcntl)
DK_NO_LOCKS_FCNTL(fcntl64)

int flock(int fd, int operation)
{
    static FlockFunction itself = reinterpret_cast<FlockFunction>(::dlsym(RTLD_NEXT, "flock"));
    if (underTheFolder(fd))
        return refused();
    return itself(fd, operation);
}

} // extern "C"
