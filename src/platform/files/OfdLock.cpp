#include "OfdLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    m_failure = 0;
    m_made = false;
    const QByteArray p = QFile::encodeName(path);
    // A holder may remove the file between its open here and the lock: the
    // lock counts only on the file the path still names.
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool made = false;
        int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST)
                continue;
        }
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
            const int refused = errno;
            fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT)
                errno = refused; // it could not be made: that is why
        }
        if (fd < 0) {
            m_failure = errno;
            return false;
        }
        // A shared lock on a read-only descriptor is allowed; an exclusive one needs write access.
        if (!OfdLock::lock(fd, 0, 1, kind, false)) {
            m_failure = errno == EAGAIN || errno == EACCES ? 0 : errno;
            ::close(fd);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(p.constData(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            m_fd = fd;
            m_path = path;
            m_made = made;
            return true;
        }
        ::close(fd);
    }
    m_failure = EAGAIN;
    return false;
}

void LockFile::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void LockFile::releaseAndRemove()
{
    if (m_fd >= 0)
        ::unlink(QFile::encodeName(m_path).constData());
    release();
}

} // namespace dk::files
