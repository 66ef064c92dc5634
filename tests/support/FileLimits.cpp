#include "FileLimits.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dk::test {

int filesOpen()
{
    int held = -1; // the listing's own
    DIR *open = ::opendir("/proc/self/fd");
    while (const dirent *entry = open ? ::readdir(open) : nullptr)
        if (entry->d_name[0] != '.')
            ++held;
    if (open)
        ::closedir(open);
    return held;
}

NoFileLeft::NoFileLeft()
{
    ::getrlimit(RLIMIT_NOFILE, &m_was);
    const struct rlimit none{rlim_t(filesOpen()), m_was.rlim_max};
    m_held = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
    for (int fd; m_held && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        m_fillers.push_back(fd);
}

NoFileLeft::~NoFileLeft()
{
    for (int fd : m_fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &m_was);
}

} // namespace dk::test
