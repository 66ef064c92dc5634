#include "DosFile.h"
#include "DosError.h"
#include "UndoJournal.h"
#include "WrittenFiles.h"

#include "platform/files/CrashPoint.h"
#include "platform/files/DiskSync.h"
#include "platform/files/FolderNames.h"
#include "platform/files/OfdLock.h"
#include "platform/files/PlainFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace dk::dos {

namespace {
std::atomic<int> g_lockWaitMs{3000};

// Whether anything stands under the name, looked at without following it:
// a link, a FIFO or a folder of a file's name is there too, and refused when
// it is opened.
bool pathExists(const QString &path)
{
    return files::kindOf(path) != files::NameKind::Absent;
}
} // namespace

void setLockWaitMs(int ms)
{
    g_lockWaitMs = std::max(0, ms);
}

int lockWaitMs()
{
    return g_lockWaitMs;
}

LockDeadline lockDeadline()
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMs());
}

int lockWithWait(int fd, qint64 start, qint64 length, bool exclusive, LockDeadline deadline)
{
    using namespace std::chrono;
    auto pause = microseconds(100);
    const auto kind = exclusive ? files::OfdLock::Kind::Exclusive : files::OfdLock::Kind::Shared;
    while (!files::OfdLock::lock(fd, off_t(start), off_t(length), kind, false)) {
        const int e = errno;
        if (e != EAGAIN && e != EACCES && e != EWOULDBLOCK)
            return e;
        if (steady_clock::now() >= deadline)
            return EAGAIN;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, duration_cast<microseconds>(milliseconds(5)));
    }
    return 0;
}

QString dosFolder(const QString &folder)
{
    QString dir = folder;
    if (dir.isEmpty())
        throw DosError(err::PathNotFound, QStringLiteral("Path not found: the DOS data folder is not set"));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QStringList dosFileNames(const QString &folder, const std::function<bool(const QString &)> &match)
{
    return files::namesIn(dosFolder(folder), match);
}

QString dosPath(const QString &folder, const QString &name)
{
    const QString dir = dosFolder(folder);
    // The name as spelled, then the spellings DOS programs use, then a search.
    const QString upper = name.toUpper(), lower = name.toLower();
    for (const QString &n : {name, upper, lower}) {
        if ((&n == &upper && n == name) || (&n == &lower && (n == name || n == upper)))
            continue; // a spelling already tried
        if (pathExists(dir + n))
            return dir + n;
    }
    const QStringList found = dosFileNames(dir, [&](const QString &n) {
        return n.compare(name, Qt::CaseInsensitive) == 0;
    });
    return dir + (found.isEmpty() ? name : found.first());
}

bool dosFileExists(const QString &folder, const QString &name)
{
    return pathExists(dosPath(folder, name));
}

namespace {
bool unlinkFile(const QString &path)
{
    const bool done = ::unlink(QFile::encodeName(path).constData()) == 0;
    const int failure = errno; // for the caller's message
    crash::point("DOS file removed");
    errno = failure;
    return done;
}

QByteArray contentOf(const QString &path)
{
    return DosFile(path, DosFile::Mode::ReadOnly).readAll();
}

// A name made, removed or renamed in the folder that holds path: on the
// disk now, or, inside a save, with the save's other writes before its
// commit (WrittenFiles). 0, or the system's error number.
int namesChanged(const QString &path)
{
    if (WrittenFiles::syncsDeferred()) {
        WrittenFiles::noteNamesChanged(path);
        return 0;
    }
    return files::syncFolderOf(path);
}
} // namespace

bool removeDosFile(const QString &path, Syncs syncs)
{
    if (UndoJournal::noting() && pathExists(path)) {
        DosFile f(path, DosFile::Mode::ReadOnly, syncs);
        return f.removeFile();
    }
    const bool done = unlinkFile(path);
    int failure = errno;
    if (done)
        WrittenFiles::noteRemoved(path);
    if (done && syncs == Syncs::EachStep)
        failure = namesChanged(path);
    errno = failure;
    return done && failure == 0;
}

bool renameDosFile(const QString &from, const QString &to)
{
    // Never over a name that is taken: whatever stands there stays.
    if (pathExists(to)) {
        errno = EEXIST;
        return false;
    }
    // Noted as the file made under its new name and removed under its old.
    UndoJournal *journal = pathExists(from) ? UndoJournal::noting() : nullptr;
    int made = -1, gone = -1;
    if (journal) {
        const QByteArray content = contentOf(from);
        UndoStep m{UndoStep::Kind::Whole, QFileInfo(to).fileName(), 0, content, QByteArray()};
        m.created = true;
        made = journal->noteWrite(m);
        gone = journal->noteWrite({UndoStep::Kind::Removed, QFileInfo(from).fileName(), 0, {}, content});
    }
    // Nor over one taken meanwhile.
    bool done = files::renameNoReplace(from, to);
    int failure = errno; // for the caller's message
    crash::point("DOS file renamed");
    if (done)
        WrittenFiles::noteRenamed(from, to);
    // The new name on the disk (and the old one gone) before anything counts on it.
    if (done) {
        failure = namesChanged(to);
        if (failure == 0 && QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
            failure = namesChanged(from);
        done = failure == 0;
    }
    if (journal && done) {
        journal->noteWritten(made);
        journal->noteWritten(gone);
    }
    errno = failure;
    return done;
}

void checkDosName(const QString &name, const QString &what)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    bool bad = name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..");
    for (QChar c : name)
        if (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c))
            bad = true;
    if (bad)
        throw DosRefusal(QStringLiteral("The %1 \"%2\" cannot be used as the name of a DOS data file.").arg(what, name));
}

namespace {
// Creates a missing file, new under its name (never through a link), with
// the rights every station's user needs (less the umask). Creators take
// turns on the folder, and each looks again for the name in any case once
// it has its turn, so that two stations spelling a new file differently
// still make one file. created: whether this call made it. The turn is
// waited for until the deadline, as a lock is: a folder held longer by
// another program refuses the making (DosError 70).
files::FileOpen createInFolder(QString &path, bool &created, LockDeadline deadline)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    int dirFd;
    do {
        dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (dirFd < 0 && errno == EINTR);
    if (dirFd >= 0) {
        auto pause = std::chrono::microseconds(100);
        while (::flock(dirFd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) // a folder that takes no such lock: no turns to take
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(dirFd);
                throw DosError(err::PermissionDenied,
                               QStringLiteral("Permission denied: the DOS folder %1 is locked by another program, so %2 cannot be made")
                                   .arg(folder + QLatin1Char('/'), name));
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::microseconds(5000));
        }
        const QStringList found = dosFileNames(folder, [&](const QString &n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
        if (!found.isEmpty() && !found.contains(name))
            path = folder + QLatin1Char('/') + found.first();
    }
    files::FileOpen opened = files::createNew(path, 0666);
    created = opened.ok();
    if (!opened.ok() && opened.error == EEXIST)
        opened = files::openPlain(path, O_RDWR);
    if (dirFd >= 0)
        ::close(dirFd); // ends the turn
    return opened;
}
} // namespace

namespace {
// How often an open looks again for a file that was removed or renamed
// each time it was opened, before it gives up.
constexpr int kReopens = 100;
} // namespace

DosFile::DosFile(const QString &path, Mode mode, Syncs syncs) : m_path(path), m_mode(mode), m_syncs(syncs)
{
    open(lockDeadline());
}

void DosFile::open(LockDeadline deadline)
{
    for (int attempt = 0;; ++attempt) {
        // Only a regular file standing under the name is a DOS file: never a
        // link (to anywhere), a FIFO, a device or a folder.
        files::FileOpen opened = files::openPlain(m_path, m_mode == Mode::ReadWrite ? O_RDWR : O_RDONLY);
        bool created = false;
        UndoJournal *journal = nullptr;
        int step = -1;
        if (!opened.ok() && opened.error == ENOENT && m_mode == Mode::ReadWrite) {
            journal = UndoJournal::noting();
            UndoStep made{UndoStep::Kind::Whole, QFileInfo(m_path).fileName()};
            made.created = true;
            step = journal ? journal->noteWrite(made) : -1;
            opened = createInFolder(m_path, created, deadline);
        }
        if (!opened.ok()) {
            const int e = opened.error;
            const QString folder = QFileInfo(m_path).absolutePath();
            if (e == ENOENT && !QFileInfo(folder).isDir())
                throw DosError(err::PathNotFound,
                               QStringLiteral("Path not found: the DOS data folder %1 is missing").arg(folder + QLatin1Char('/')));
            if (e == ELOOP || e == EINVAL)
                throw DosError(err::PathFileAccess, QStringLiteral("Path/File access error: %1").arg(opened.why));
            fail(e);
        }
        m_fd = opened.fd;
        if (!created)
            return;
        // Its name reaches the disk with its first write, or with the save's writes.
        if (m_syncs == Syncs::EachStep && WrittenFiles::syncsDeferred())
            WrittenFiles::noteNamesChanged(m_path);
        else
            m_nameUnsynced = m_syncs == Syncs::EachStep;
        if (journal)
            journal->noteWritten(step);
        // Held whole from its making until this open closes it: no other
        // station writes to it, or finds it empty and takes that for what
        // it holds, before its first write. Another station that opened it
        // in the moment before the lock was taken keeps it as its own.
        if (lockWithWait(m_fd, 0, 0, true, deadline) == 0) {
            m_held.push_back({0, 0});
            m_made = true;
        }
        if (namesThisFile() || attempt >= kReopens) {
            crash::point("DOS file made");
            return;
        }
        // Taken away in that moment (an empty file removed by a delete):
        // made again.
        closeDescriptor();
        m_held.clear();
        m_made = false;
    }
}

DosFile::~DosFile()
{
    close();
}

bool DosFile::namesThisFile() const
{
    return m_fd >= 0 && files::namesOpenFile(m_fd, m_path);
}

void DosFile::close()
{
    if (m_fd >= 0) {
        // A file made here that nothing was written to goes as it came,
        // while its lock is held: a station that opened it meanwhile finds,
        // once it has its lock, that the name no longer leads to it.
        struct stat st {};
        if (m_made && !m_written && !m_keep && ::fstat(m_fd, &st) == 0 && st.st_size == 0 && namesThisFile())
            unlinkFile(m_path);
        closeDescriptor();
    }
    m_held.clear();
    m_made = false;
    m_written = false;
    m_nameUnsynced = false;
    m_mark.reset();
    m_markUnsynced = false;
}

void DosFile::closeDescriptor()
{
    // Its locks go first, by name: a save that wrote the file holds another
    // descriptor of this open until it ends (WrittenFiles), which would
    // keep them.
    files::OfdLock::unlock(m_fd, 0, 0);
    ::close(m_fd);
    m_fd = -1;
}

QString DosFile::name() const
{
    return QFileInfo(m_path).fileName();
}

void DosFile::fail(int errnum) const
{
    throw DosError::fromErrno(errnum, QFileInfo(m_path).fileName(), m_path);
}

qint64 DosFile::size() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    return st.st_size;
}

uid_t DosFile::owner() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    return st.st_uid;
}

FileStamp DosFile::stamp() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return {quint64(st.st_ino), ns(st.st_mtim), ns(st.st_ctim)};
}

qint64 DosFile::links() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    return qint64(st.st_nlink);
}

QByteArray DosFile::read(qint64 offset, qint64 length) const
{
    QByteArray out;
    if (length <= 0 || offset < 0)
        return out;
    out.resize(length);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(m_fd, out.data() + got, size_t(length - got), off_t(offset + got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (n == 0)
            break;
        got += n;
    }
    out.resize(got);
    return out;
}

QByteArray DosFile::readAll() const
{
    const qint64 n = size();
    if (n > kMaxDosFileSize)
        throw DosError(err::PathFileAccess,
                       QStringLiteral("The DOS file %1 is too large (%2 bytes) to be a data file of the DOS version").arg(name()).arg(n));
    return read(0, n);
}

void DosFile::setLayout(int recordLength)
{
    m_recordLength = recordLength;
    m_header.clear();
}

void DosFile::setLayout(int recordLength, const HeaderCodec &header)
{
    m_recordLength = recordLength;
    m_header = header.name;
}

void DosFile::write(qint64 offset, const QByteArray &bytes)
{
    UndoJournal *journal = UndoJournal::noting();
    int step = -1;
    if (journal) {
        const qint64 size = this->size();
        const auto kind = offset + bytes.size() > size ? UndoStep::Kind::Line : UndoStep::Kind::Record;
        step = journal->noteWrite({kind, name(), offset, bytes, read(offset, bytes.size()), 0, {}, size == 0}, *this);
    }
    WrittenFiles::noteWrite(m_fd, m_path, offset, bytes.size());
    put(offset, bytes);
    m_written = true;
    syncStep();
    if (journal)
        journal->noteWritten(step);
}

void DosFile::syncStep()
{
    // Inside a save the write reaches the disk with the save's others,
    // before its commit (WrittenFiles).
    if (m_syncs == Syncs::EachStep && !WrittenFiles::syncsDeferred())
        sync();
}

void DosFile::sync()
{
    // A mark is a time, which syncData may leave in the cache.
    if (const int e = m_markUnsynced ? files::syncWhole(m_fd) : files::syncData(m_fd); e != 0)
        fail(e);
    m_markUnsynced = false;
    if (m_nameUnsynced) {
        if (const int e = files::syncFolderOf(m_path); e != 0)
            fail(e);
        m_nameUnsynced = false;
    }
}

void DosFile::syncWhole()
{
    if (const int e = files::syncWhole(m_fd); e != 0)
        fail(e);
    m_markUnsynced = false;
}

bool DosFile::timesSettable() const
{
    const uid_t user = ::geteuid();
    return user == 0 || user == owner();
}

void DosFile::put(qint64 offset, const QByteArray &bytes)
{
    // What the write goes over, so that a write that stops part way (a
    // full disk, a failing device) can be taken out again.
    const qint64 length = size();
    const QByteArray was = read(offset, bytes.size());
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int failure = errno;
            if (done > 0)
                putBack(offset, was, length);
            fail(failure);
        }
        done += n;
        if (done < bytes.size())
            crash::point("DOS file written in part");
    }
    if (const std::optional<qint64> mark = std::exchange(m_mark, std::nullopt))
        setTimeOfLastWrite(*mark);
    crash::point("DOS file written");
}

void DosFile::setTimeOfLastWrite(qint64 mark)
{
    constexpr qint64 second = 1000000000;
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(mark / second), long(mark % second)}};
    if (::futimens(m_fd, times) == 0)
        m_markUnsynced = true;
}

void DosFile::markNextWrite(qint64 modified)
{
    m_mark = modified;
}

void DosFile::putBack(qint64 offset, const QByteArray &was, qint64 length)
{
    // The file's length first: what the write added goes, and with it the
    // room it took. The bytes it wrote over then take no new room.
    int rc;
    do {
        rc = ::ftruncate(m_fd, off_t(length));
    } while (rc != 0 && errno == EINTR);
    for (qint64 done = 0; done < was.size();) {
        const ssize_t n = ::pwrite(m_fd, was.constData() + done, size_t(was.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // what is left the journal of the save takes back
        done += n;
    }
}

void DosFile::append(const QByteArray &bytes)
{
    write(size(), bytes);
}

void DosFile::replaceAll(const QByteArray &content)
{
    UndoJournal *journal = UndoJournal::noting();
    int step = -1;
    const QByteArray before = readAll();
    if (journal) {
        UndoStep s{UndoStep::Kind::Whole, name(), 0, content, before, m_recordLength};
        s.codec = m_header;
        step = journal->noteWrite(s, *this);
    }
    WrittenFiles::noteWrite(m_fd, m_path, 0, content.size(), true);
    // A mark goes on once the file has its length: the cut moves its times.
    const std::optional<qint64> mark = content.size() < before.size() ? std::exchange(m_mark, std::nullopt) : std::nullopt;
    // A file only cut shorter is only cut: no write of the bytes it keeps
    // moves its times before the cut.
    if (content.size() >= before.size() || !before.startsWith(content))
        put(0, content);
    if (content.size() < before.size()) {
        // The bytes it keeps are on the disk before its new length: a file
        // cut short is never left with the old bytes in what it keeps.
        try {
            sync();
        } catch (const DosError &) {
            putBack(0, before.left(content.size()), before.size());
            throw;
        }
        int rc;
        do {
            rc = ::ftruncate(m_fd, off_t(content.size()));
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            const int failure = errno;
            putBack(0, before.left(content.size()), before.size());
            fail(failure);
        }
        if (mark)
            setTimeOfLastWrite(*mark);
        crash::point("DOS file cut");
    }
    m_written = true;
    syncStep();
    if (journal)
        journal->noteWritten(step);
}

bool DosFile::removeFile()
{
    UndoJournal *journal = UndoJournal::noting();
    int step = -1;
    if (journal) {
        UndoStep s{UndoStep::Kind::Removed, name(), 0, {}, readAll(), m_recordLength};
        s.codec = m_header;
        s.stamp = stamp();
        step = journal->noteWrite(s);
    }
    // Unlinked before the close lets its locks go: whoever waits for them
    // then finds that the name no longer leads to this file.
    bool done = false;
    int failure = ENOENT;
    if (namesThisFile()) {
        done = unlinkFile(m_path);
        failure = errno;
        if (done)
            WrittenFiles::noteRemoved(m_fd);
        if (done && m_syncs == Syncs::EachStep) {
            failure = namesChanged(m_path);
            done = failure == 0;
        }
    }
    close();
    if (journal && done)
        journal->noteWritten(step);
    errno = failure;
    return done;
}

DosFile::Lock DosFile::lock(qint64 start, qint64 length, LockKind kind)
{
    // One deadline for the whole wait: a file that another program puts
    // anew under the name each time this open waits for it is not waited
    // for anew each time.
    const LockDeadline deadline = lockDeadline();
    for (int attempt = 0;; ++attempt) {
        for (const Held &h : m_held) {
            const bool covers = h.length == 0 ? start >= h.start
                                              : (length != 0 && start >= h.start && start + length <= h.start + h.length);
            if (covers)
                return Lock();
        }
        const int e = lockWithWait(m_fd, start, length, kind == LockKind::Exclusive, deadline);
        if (e == EAGAIN)
            throw DosError(err::PermissionDenied, QStringLiteral("Permission denied: %1 is locked by another program").arg(name()));
        if (e != 0)
            fail(e);
        // While a lock is held no one removes the file: the first one
        // makes sure the name still leads to it. A file removed or renamed
        // while this open waited (by its maker, whose first write failed; by
        // a delete) is opened again by its name: made again (ReadWrite), or
        // missing, in words.
        if (!m_held.empty() || namesThisFile())
            break;
        if (attempt >= kReopens) {
            files::OfdLock::unlock(m_fd, off_t(start), off_t(length));
            throw DosError(err::PathFileAccess,
                           QStringLiteral("Path/File access error: %1 was removed or replaced by another program each time it "
                                          "was opened")
                               .arg(name()));
        }
        closeDescriptor();
        m_written = false;
        open(deadline);
    }
    m_held.push_back({start, length});
    Lock l;
    l.m_file = this;
    l.m_start = start;
    l.m_length = length;
    return l;
}

void DosFile::unlockRange(qint64 start, qint64 length)
{
    auto it = std::find_if(m_held.begin(), m_held.end(), [&](const Held &h) { return h.start == start && h.length == length; });
    if (it == m_held.end())
        return;
    m_held.erase(it);
    if (m_fd >= 0)
        files::OfdLock::unlock(m_fd, off_t(start), off_t(length));
}

DosFile::Lock::Lock(Lock &&o) noexcept : m_file(o.m_file), m_start(o.m_start), m_length(o.m_length)
{
    o.m_file = nullptr;
}

DosFile::Lock &DosFile::Lock::operator=(Lock &&o) noexcept
{
    if (this != &o) {
        release();
        m_file = o.m_file;
        m_start = o.m_start;
        m_length = o.m_length;
        o.m_file = nullptr;
    }
    return *this;
}

DosFile::Lock::~Lock()
{
    release();
}

void DosFile::Lock::release()
{
    if (m_file) {
        m_file->unlockRange(m_start, m_length);
        m_file = nullptr;
    }
}

} // namespace dk::dos

namespace dk::dos {
QByteArray textOfRecords(const QByteArray &content, int recordLength, const QString &fileName)
{
    const qint64 cr = content.indexOf('\r');
    if (cr < 0)
        return content;
    const qint64 whole = content.size() / recordLength * recordLength;
    if (cr < whole)
        throw DosError::damaged(fileName, QStringLiteral("it holds a line break inside record %1").arg(cr / recordLength + 1));
    return content.left(cr);
}
} // namespace dk::dos
