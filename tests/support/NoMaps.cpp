// A library the tests load into a child program before all others
// (LD_PRELOAD) to play a process that has no room left in its address space
// for a map of a file, as under an address-space limit ("ulimit -v") nearly
// reached: every map of a file whose name ends with what DRAVICK_NO_MAPS_OF
// names ("-shm": the database engine's index of its log) fails with ENOMEM,
// as the system fails it then. Every other map goes to the C library as it
// is. The database engine maps files through mmap by that name (its table of
// system calls is bound by the dynamic linker), so it meets the refusal.
#undef _FILE_OFFSET_BITS // mmap and mmap64 are both defined here, each under its own name

#include "DescriptorPath.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

using MapFunction = void *(*)(void *, size_t, int, int, int, off_t);

// Whether the descriptor is open on a file whose name ends so.
bool refusedFor(int fd)
{
    const char *ending = std::getenv("DRAVICK_NO_MAPS_OF");
    char file[PATH_MAX];
    if (fd < 0 || !ending || !*ending || !dk::test::descriptorPath(fd, file))
        return false;
    const size_t length = std::strlen(file);
    const size_t endingLength = std::strlen(ending);
    return length >= endingLength && std::strcmp(file + length - endingLength, ending) == 0;
}

void *mapCall(const char *name, void *address, size_t length, int protection, int flags, int fd, off_t offset)
{
    if (refusedFor(fd)) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    static MapFunction mmapItself = reinterpret_cast<MapFunction>(::dlsym(RTLD_NEXT, "mmap"));
    static MapFunction mmap64Itself = reinterpret_cast<MapFunction>(::dlsym(RTLD_NEXT, "mmap64"));
    const MapFunction itself = std::strcmp(name, "mmap64") == 0 && mmap64Itself ? mmap64Itself : mmapItself;
    return itself(address, length, protection, flags, fd, offset);
}

} // namespace

extern "C" {

void *mmap(void *address, size_t length, int protection, int flags, int fd, off_t offset)
{
    return mapCall("mmap", address, length, protection, flags, fd, offset);
}

void *mmap64(void *address, size_t length, int protection, int flags, int fd, off_t offset)
{
    return mapCall("mmap64", address, length, protection, flags, fd, offset);
}

} // extern "C"
