/*
 * Counts the process's open descriptors from /proc/self/fd and sets RLIMIT_NOFILE for a scope,
 * restoring the limits it found on destruction; NoFileLeft fills every free number below the count
 * with /dev/null.
 */
#include "FileLimits.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace dk::test {

int filesOpen()
{
    // Starts at -1 because opendir's own descriptor appears in the listing; entries starting with
    // '.' are "." and "..".
    int held = -1; // the listing's own
    DIR *open = ::opendir("/proc/self/fd");
    while (const dirent *entry = open ? ::readdir(open) : nullptr)
        if (entry->d_name[0] != '.')
            ++held;
    if (open)
        ::closedir(open);
    return held;
}

SoftFileLimit::SoftFileLimit(rlim_t soft)
    : m_soft(soft)
{
    ::getrlimit(RLIMIT_NOFILE, &m_was);
    const struct rlimit limit{soft, m_was.rlim_max};
    m_set = soft <= m_was.rlim_max && ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

std::string SoftFileLimit::noRoomFor(int kept) const
{
    // With a hard limit of 100, a soft limit of 40 and 20 kept, 2*40+20 = 100 fits and the answer
    // is empty.
    if (m_was.rlim_max == RLIM_INFINITY || m_was.rlim_max >= 2 * m_soft + rlim_t(kept))
        return {};
    return "the hard limit of open files (" + std::to_string(m_was.rlim_max) + ") leaves no room for " + std::to_string(kept) +
           " kept beside " + std::to_string(m_soft);
}

SoftFileLimit::~SoftFileLimit()
{
    ::setrlimit(RLIMIT_NOFILE, &m_was);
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
