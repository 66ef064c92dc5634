/*
 * Tries the immutable attribute first, which stops root too. Where the attribute is refused and
 * the process is not root, it falls back to taking away the write bits. m_how records which way
 * was taken so that the destructor undoes only that one; None leaves nothing to undo.
 */
#include "Unwritable.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::test {

namespace {
// Sets or clears the immutable attribute; the system's error number, 0 when done.
int setImmutable(const QByteArray &path, bool on)
{
    // A read-only open is enough for the flag ioctls, and O_NONBLOCK keeps the open from waiting
    // on a FIFO.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int flags = 0;
    int error = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        error = errno;
    } else {
        // All other attribute flags are written back as they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            error = errno;
    }
    ::close(fd);
    return error;
}
} // namespace

Unwritable::Unwritable(const QString &path) : m_path(path)
{
    const QByteArray p = QFile::encodeName(path);
    // The error is kept so that the message given as root can say why the attribute was refused.
    const int error = setImmutable(p, true);
    if (error == 0) {
        m_how = How::Immutable;
        return;
    }
    if (::geteuid() == 0) {
        m_why = QStringLiteral("%1 cannot be made immutable (%2), and as root no write bits stop a write")
                    .arg(path, QString::fromLocal8Bit(std::strerror(error)));
        return;
    }
    struct stat st {};
    // Only write bits go: e.g. 0644 becomes 0444.
    if (::stat(p.constData(), &st) != 0 || ::chmod(p.constData(), st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
        m_why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The whole mode is saved for the destructor to put back.
    m_mode = st.st_mode & 07777;
    m_how = How::Mode;
}

Unwritable::~Unwritable()
{
    const QByteArray p = QFile::encodeName(m_path);
    if (m_how == How::Immutable)
        setImmutable(p, false);
    else if (m_how == How::Mode)
        ::chmod(p.constData(), m_mode);
}

} // namespace dk::test
