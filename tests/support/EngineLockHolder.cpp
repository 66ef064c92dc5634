#include "EngineLockHolder.h"

#include <QFile>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dk::test {

namespace {

qint64 lockHolder(const QString &file, off_t first, off_t size)
{
    const QByteArray name = QFile::encodeName(file);
    int answer[2];
    if (::pipe(answer) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(answer[0]);
        ::close(answer[1]);
        return -1;
    }
    if (child == 0) {
        // Only what is safe in a child of a process with threads.
        long long holder = -1;
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = first;
        fl.l_len = size;
        if (fd >= 0 && ::fcntl(fd, F_GETLK, &fl) == 0)
            holder = fl.l_type == F_UNLCK ? 0 : fl.l_pid;
        (void)!::write(answer[1], &holder, sizeof holder);
        ::_exit(0);
    }
    ::close(answer[1]);
    long long holder = -1;
    if (::read(answer[0], &holder, sizeof holder) != sizeof holder)
        holder = -1;
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return holder;
}

} // namespace

qint64 engineLockHolder(const QString &file)
{
    // The engine's read locks: 510 bytes from two bytes past the first
    // gigabyte of the file.
    return lockHolder(file, 0x40000000 + 2, 510);
}

qint64 logIndexLockHolder(const QString &file)
{
    // Past the index's eight locks at byte 120.
    return lockHolder(file + QStringLiteral("-shm"), 120 + 8, 1);
}

} // namespace dk::test
