#pragma once

// For the libraries the tests load into a child program (LD_PRELOAD): the
// path of the file a descriptor is open on, without links, as the system
// names it; errno left as it was.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <unistd.h>

namespace dk::test {

// Puts the path into file (PATH_MAX bytes); false when there is none.
inline bool descriptorPath(int fd, char (&file)[PATH_MAX])
{
    const int saved = errno;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, file, sizeof file - 1);
    errno = saved;
    if (n <= 0)
        return false;
    file[n] = '\0';
    return true;
}

} // namespace dk::test
