#include "DiskSync.h"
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
    if (!g_syncs)
        return 0;
    int rc;
    do {
        rc = ::fdatasync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int syncWhole(int fd)
{
    if (!g_syncs)
        return 0;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

int syncFolder(const QString &folder)
{
    int fd;
    do {
        fd = openReached(folder, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const int error = rc == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int syncFolderOf(const QString &path)
{
    if (!g_syncs)
        return 0;
    const int error = syncFolder(QFileInfo(path).absolutePath());
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP ? 0 : error;
}

} // namespace dk::files
