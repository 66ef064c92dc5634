#include "HeldFile.h"
#include "EngineFiles.h"
#include "PlainFile.h"

#include <QFile>
#include <QMutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dk::files {

namespace {

struct Hold {
    const HeldFile *owner;
    int fd;
    dev_t device;
    ino_t inode;
};

QMutex g_mutex;
std::vector<Hold> g_holds;

} // namespace

HeldFile::HeldFile(const QString &path)
{
    // Only a regular file is held, never waiting on a FIFO that took its name.
    const int fd = openToRead(path).fd;
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_fd = fd;
    const QMutexLocker lock(&g_mutex);
    g_holds.push_back({this, fd, st.st_dev, st.st_ino});
}

HeldFile::~HeldFile()
{
    if (m_fd < 0)
        return;
    {
        const QMutexLocker lock(&g_mutex);
        std::erase_if(g_holds, [this](const Hold &h) { return h.owner == this; });
    }
    // Closed while the engine still holds the file, the descriptor would
    // take the engine's locks with it: it stays open then.
    struct stat st {};
    if (::fstat(m_fd, &st) == 0 && engineHolds(st))
        return;
    ::close(m_fd);
}

int heldDescriptor(const struct stat &st)
{
    const QMutexLocker lock(&g_mutex);
    for (const Hold &h : g_holds)
        if (h.device == st.st_dev && h.inode == st.st_ino)
            return h.fd;
    return -1;
}

bool openToRead(QFile &file, const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        const QMutexLocker lock(&g_mutex);
        for (const Hold &h : g_holds)
            if (h.device == st.st_dev && h.inode == st.st_ino)
                return file.open(h.fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle) && file.seek(0);
    }
    // Never waiting on a FIFO that took the name.
    FileOpen opened = openToRead(path);
    return opened.ok() && adopt(file, opened, int(QIODevice::ReadOnly));
}

} // namespace dk::files
