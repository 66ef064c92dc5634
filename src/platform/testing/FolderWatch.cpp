/*
 * Collects the names inotify reports as created in one folder: the constructor opens a
 * non-blocking inotify descriptor watching IN_CREATE, made() drains every pending event into a
 * list kept for the object's life, and the destructor closes the descriptor.
 */
#include "FolderWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace dk::test {

FolderWatch::FolderWatch(const QString &folder)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE);
}

FolderWatch::~FolderWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QStringList FolderWatch::made()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // With IN_NONBLOCK, read fails rather than waits once no event is pending, which ends the
        // loop.
        const ssize_t n = m_fd >= 0 ? ::read(m_fd, buffer, sizeof buffer) : -1;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            if (e->len > 0)
                m_made << QFile::decodeName(e->name);
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    return m_made;
}

} // namespace dk::test
