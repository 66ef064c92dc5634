#include "WrittenFiles.h"
#include "DosError.h"

#include "platform/files/DiskSync.h"
#include "platform/files/PlainFile.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::dos {

namespace {
thread_local WrittenFiles *t_watching = nullptr;
thread_local int t_unwatched = 0;

// Up to length bytes of the file open on fd from offset; fewer at its end.
// nullopt when it cannot be read.
std::optional<QByteArray> bytesAt(int fd, qint64 offset, qint64 length)
{
    QByteArray out(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, out.data() + got, size_t(length - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return out;
}

qint64 sizeOf(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

// Whether two open files hold the same bytes over the range.
bool sameBytes(int a, int b, qint64 offset, qint64 length)
{
    constexpr qint64 kPiece = 64 * 1024;
    for (qint64 done = 0; done < length; done += kPiece) {
        const qint64 n = std::min(kPiece, length - done);
        const auto x = bytesAt(a, offset + done, n), y = bytesAt(b, offset + done, n);
        if (!x || !y || *x != *y)
            return false;
        if (x->size() < n)
            return true; // both end here
    }
    return true;
}
} // namespace

WrittenFiles::~WrittenFiles()
{
    for (const Written &w : m_written)
        ::close(w.fd);
}

WrittenFiles::Watch::Watch(WrittenFiles &files) : m_outer(t_watching)
{
    t_watching = &files;
}

WrittenFiles::Watch::~Watch()
{
    t_watching = m_outer;
}

WrittenFiles::Unwatched::Unwatched()
{
    ++t_unwatched;
}

WrittenFiles::Unwatched::~Unwatched()
{
    --t_unwatched;
}

void WrittenFiles::noteWrite(int fd, const QString &path, qint64 offset, qint64 length, bool whole)
{
    if (!t_watching || t_unwatched)
        return;
    std::vector<Written> &written = t_watching->m_written;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw DosError::fromErrno(errno, QFileInfo(path).fileName());
    auto it = std::find_if(written.begin(), written.end(), [&](const Written &w) { return w.device == st.st_dev && w.inode == st.st_ino; });
    if (it == written.end()) {
        // A descriptor of its own keeps the file, and so its identity, for
        // the check however the writer's open ends. It shares the writer's
        // open file description, whose locks the writer lets go of itself
        // when it closes.
        const int held = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (held < 0)
            throw DosError::fromErrno(errno, QFileInfo(path).fileName());
        written.push_back({held, st.st_dev, st.st_ino, path, {}, false});
        it = written.end() - 1;
    }
    it->unsynced = true;
    if (whole) {
        it->whole = true;
        it->ranges.clear();
    } else if (!it->whole && length > 0) {
        it->ranges.push_back({offset, length});
    }
}

void WrittenFiles::noteNamesChanged(const QString &path)
{
    if (!t_watching || t_unwatched)
        return;
    const QString folder = QFileInfo(path).absolutePath();
    if (!t_watching->m_folders.contains(folder))
        t_watching->m_folders << folder;
}

bool WrittenFiles::syncsDeferred()
{
    return t_watching && !t_unwatched;
}

void WrittenFiles::syncToDisk()
{
    for (Written &w : m_written) {
        if (!w.unsynced)
            continue;
        // With its times: a write's mark is on the disk with its bytes.
        if (const int e = files::syncWhole(w.fd); e != 0)
            throw DosError::fromErrno(e, QFileInfo(w.path).fileName(), w.path);
        w.unsynced = false;
    }
    while (!m_folders.isEmpty()) {
        if (const int e = files::syncNamesIn(m_folders.first()); e != 0)
            throw DosError::fromErrno(e, QFileInfo(m_folders.first()).fileName(), m_folders.first());
        m_folders.removeFirst();
    }
}

void WrittenFiles::noteRemoved(int fd)
{
    if (!t_watching)
        return;
    // Its bytes go with it: what the disk must keep is its folder's names.
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return;
    std::vector<Written> &written = t_watching->m_written;
    for (auto it = written.begin(); it != written.end();) {
        if (it->device == st.st_dev && it->inode == st.st_ino) {
            ::close(it->fd);
            it = written.erase(it);
        } else {
            ++it;
        }
    }
}

void WrittenFiles::noteRemoved(const QString &path)
{
    if (!t_watching)
        return;
    std::vector<Written> &written = t_watching->m_written;
    for (auto it = written.begin(); it != written.end();) {
        if (it->path == path) {
            ::close(it->fd);
            it = written.erase(it);
        } else {
            ++it;
        }
    }
}

void WrittenFiles::noteRenamed(const QString &from, const QString &to)
{
    if (!t_watching)
        return;
    for (Written &w : t_watching->m_written)
        if (w.path == from)
            w.path = to;
}

bool WrittenFiles::standsUnderItsName(const Written &w) const
{
    if (files::namesOpenFile(w.fd, w.path))
        return true;
    // Another file under the name, put there by a program that took no
    // lock: the writes stand when it holds what they left, where they left
    // it (a copy made after them).
    files::FileOpen named = files::openPlain(w.path, O_RDONLY);
    if (!named.ok())
        return false;
    bool same = true;
    if (w.whole) {
        const qint64 size = sizeOf(w.fd);
        same = size >= 0 && size == sizeOf(named.fd) && sameBytes(w.fd, named.fd, 0, size);
    } else {
        for (const Range &r : w.ranges)
            same = same && sameBytes(w.fd, named.fd, r.offset, r.length);
    }
    ::close(named.fd);
    return same;
}

QStringList WrittenFiles::notUnderTheirNames() const
{
    QStringList paths;
    for (const Written &w : m_written)
        if (!standsUnderItsName(w))
            paths << w.path;
    return paths;
}

QString WrittenFiles::replacedWords(const QString &path)
{
    return QStringLiteral("Path/File access error: %1 was replaced by another program while it was being written")
        .arg(QFileInfo(path).fileName());
}

void WrittenFiles::check()
{
    syncToDisk();
    const QStringList lost = notUnderTheirNames();
    if (!lost.isEmpty())
        throw DosError(err::PathFileAccess, replacedWords(lost.first()));
}

} // namespace dk::dos
