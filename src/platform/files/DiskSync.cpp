#include "DiskSync.h"
#include "CrashPoint.h"
#include "PlainFile.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dk::files {

namespace {
std::atomic<bool> g_syncs{true};

// A sync of the system's, asked again when a signal cut it short: 0, or the
// system's error number.
int retried(int (*sync)(int), int fd)
{
    int rc;
    do {
        rc = sync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}
} // namespace

bool syncsToDisk()
{
    return g_syncs;
}

void setSyncsToDisk(bool on)
{
    g_syncs = on;
}

int syncData(int fd)
{
    return g_syncs ? retried(::fdatasync, fd) : 0;
}

int syncWhole(int fd)
{
    return g_syncs ? retried(::fsync, fd) : 0;
}

int syncFolder(const QString &folder)
{
    int fd;
    do {
        fd = openReached(folder, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    const int error = retried(::fsync, fd);
    ::close(fd);
    return error;
}

int syncFolderOf(const QString &path)
{
    // A disk that reports an error on the write after a step on this name.
    if (crash::syncFails(path))
        return EIO;
    return syncNamesIn(QFileInfo(path).absolutePath());
}

int syncNamesIn(const QString &folder)
{
    if (!g_syncs)
        return 0;
    const int error = syncFolder(folder);
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ? 0 : error;
}

} // namespace dk::files
