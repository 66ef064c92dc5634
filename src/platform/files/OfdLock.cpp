#include "OfdLock.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dk::files {

bool OfdLock::lock(int fd, off_t start, off_t length, Kind kind, bool wait)
{
    struct flock fl {};
    fl.l_type = kind == Kind::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    int rc;
    do {
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool OfdLock::unlock(int fd, off_t start, off_t length)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

LockFile::~LockFile()
{
    release();
}

bool LockFile::acquire(const QString &path, OfdLock::Kind kind)
{
    release();
    const QByteArray p = path.toLocal8Bit();
    int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock on a read-only descriptor is allowed; an exclusive one needs write access.
    if (!OfdLock::lock(fd, 0, 1, kind, false)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void LockFile::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace dk::files
