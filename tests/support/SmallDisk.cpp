/*
 * Mounts a tmpfs of the given size over a folder, inside a mount namespace the process makes for
 * itself once, so that a test can see what a full disk does. The folder's files are read into
 * memory before the mount and written back onto it afterwards. fill() then takes every page left
 * with a filler file, and freeRoom() removes it, so a test calls fill before the write it wants
 * refused and freeRoom to let writes through again. The destructor detaches the mount, and all
 * written in the folder meanwhile goes with it.
 */
#include "SmallDisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace dk::test {

namespace {
// Whether this process has a mount namespace of its own (once made, it
// stays for the tests after), so that no mount of a test is seen outside.
bool ownMounts()
{
    // Worked out on the first call only: unshare needs root, and marking "/" recursively private
    // keeps later mounts from propagating out of the new namespace. If any step fails, it stays
    // false for every later SmallDisk too.
    static const bool own = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
}

QString filler(const QString &folder)
{
    return folder + QStringLiteral("/filler");
}
} // namespace

SmallDisk::SmallDisk(const QString &folder, qint64 bytes) : m_folder(QDir(folder).absolutePath())
{
    if (!ownMounts()) {
        m_why = QStringLiteral("a file system of its own is mounted only by root, in a mount namespace of its own");
        return;
    }
    // Read before the mount because the tmpfs hides what the folder held. Only plain and hidden
    // files are carried, and a file that cannot be opened is left out.
    QHash<QString, QByteArray> files;
    for (const QString &n : QDir(m_folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile f(m_folder + QLatin1Char('/') + n);
        if (f.open(QIODevice::ReadOnly))
            files.insert(n, f.readAll());
    }
    // The tmpfs size in bytes, e.g. bytes = 65536 gives "size=65536".
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QStringLiteral("tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
    // The loop goes on after a file that does not fit, so m_why names the last such file.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QFile f(m_folder + QLatin1Char('/') + it.key());
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            m_why = QStringLiteral("the file %1 does not fit on the small disk").arg(it.key());
    }
    // Any file not carried over undoes the mount, so a test never runs on a disk that is missing
    // the folder's files.
    if (!m_why.isEmpty()) {
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
        m_mounted = false;
    }
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

// Appends one page at a time, and goes on after short writes and interrupts, until a write reports
// nothing written or an error, so even the last bytes smaller than a page get taken.
bool SmallDisk::fill()
{
    const int fd = ::open(QFile::encodeName(filler(m_folder)).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray page(kDiskPage, 'x');
    ssize_t n;
    do {
        n = ::write(fd, page.constData(), size_t(page.size()));
    } while (n > 0 || (n < 0 && errno == EINTR));
    // Only ENOSPC counts as full; any other error ends with false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// Sorted by name so two lists compare line for line; an unreadable file is digested as the bytes
// "<unreadable>" so that it still shows.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &n : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(n));
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        files << QStringLiteral("%1 (%2 bytes, %3)")
                     .arg(n)
                     .arg(bytes.size())
                     .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    }
    return files;
}

void SmallDisk::freeRoom()
{
    // Removing the filler gives its pages back to the tmpfs; a filler that is not there is no
    // error.
    QFile::remove(filler(m_folder));
}

} // namespace dk::test
