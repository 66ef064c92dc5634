#include "RepairFiles.h"

#include "platform/db/Database.h"
#include "platform/files/CrashPoint.h"
#include "platform/files/HeldFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace dk::repair_files {

namespace {

// Backups and work copies are named after the file, the station and the
// process, so that a station can tell its own left-overs from another
// station's running repair.
QString stationName()
{
    char buffer[256] = {};
    ::gethostname(buffer, sizeof buffer - 1);
    QString host = QString::fromLocal8Bit(buffer);
    for (QChar &c : host)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    return host.isEmpty() ? QStringLiteral("station") : host;
}

} // namespace

QString stationRepairPrefix(const QString &path)
{
    return QFileInfo(path).completeBaseName() + QLatin1Char('.') + stationName() + QLatin1Char('.');
}

QString fileItNames(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.isSymLink())
        return path;
    const QString file = fi.canonicalFilePath();
    return file.isEmpty() ? path : file;
}

StationsOut::~StationsOut()
{
    release();
}

bool StationsOut::acquire(const QString &path)
{
    release();
    return m_lock.acquire(db::Database::lockFilePath(path), files::OfdLock::Kind::Exclusive, path);
}

void StationsOut::release()
{
    if (m_lock.made())
        m_lock.releaseAndRemove();
    else
        m_lock.release();
}

const QStringList &logSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-journal")};
    return suffixes;
}

QString walOf(const QString &p) { return p + QStringLiteral("-wal"); }
QString shmOf(const QString &p) { return p + QStringLiteral("-shm"); }

bool hasLog(const QString &p)
{
    for (const QString &log : logSuffixes())
        if (QFileInfo(p + log).size() > 0)
            return true;
    return false;
}

namespace {
// Whether a writer holds the file: the engine's reserved lock on it, a lock
// on the byte after the first gigabyte, is taken by another process.
bool writerHolds(const QString &p)
{
    const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000001;
    fl.l_len = 1;
    const bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
} // namespace

bool hasHotJournal(const QString &p)
{
    // A journal begins with these bytes while it holds a write; one that
    // was let go of is removed, emptied or has them zeroed. While its writer
    // still holds the file it is that writer's, not a write cut short.
    static const QByteArray begun("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile journal(p + QStringLiteral("-journal"));
    return journal.open(QIODevice::ReadOnly) && journal.read(begun.size()) == begun && !writerHolds(p);
}

bool removeFile(const QString &p)
{
    if (!QFile::remove(p))
        return false;
    crash::point("repair file removed");
    return true;
}

namespace {
// Removes a database file's journal files; true when there was one.
bool removeJournalFiles(const QString &p)
{
    bool removed = false;
    for (const QString &log : logSuffixes())
        removed = removeFile(p + log) || removed;
    return removeFile(shmOf(p)) || removed;
}

// Gives an open file the attributes of the file at `from` (its access
// lists among them), and takes away those it has that `from` lacks (an
// access list a new file took from its folder).
void giveAttributes(int fd, const QString &from)
{
    const QByteArray source = QFile::encodeName(from);
    const auto names = [](ssize_t size, const auto &list) {
        QList<QByteArray> out;
        if (size <= 0)
            return out;
        QByteArray buffer(size, '\0');
        size = list(buffer.data(), buffer.size());
        for (const QByteArray &n : buffer.left(size > 0 ? size : 0).split('\0'))
            if (!n.isEmpty())
                out << n;
        return out;
    };
    const QList<QByteArray> theirs =
        names(::listxattr(source.constData(), nullptr, 0), [&](char *b, size_t n) { return ::listxattr(source.constData(), b, n); });
    for (const QByteArray &n : names(::flistxattr(fd, nullptr, 0), [&](char *b, size_t n) { return ::flistxattr(fd, b, n); }))
        if (!theirs.contains(n))
            (void)::fremovexattr(fd, n.constData());
    for (const QByteArray &n : theirs) {
        const ssize_t size = ::getxattr(source.constData(), n.constData(), nullptr, 0);
        QByteArray value(size > 0 ? size : 0, '\0');
        if (size >= 0 && ::getxattr(source.constData(), n.constData(), value.data(), value.size()) == size)
            (void)::fsetxattr(fd, n.constData(), value.constData(), value.size(), 0);
    }
}

// Gives an open file the rights of the file at `from`, which st holds: its
// owner and group first where the process may set them (a change of owner
// clears the set-id bits), its attributes and access lists, then the
// permission bits (which leave an access list's mask as the file's was).
// True when the file has those permission bits.
bool giveRights(int fd, const struct stat &st, const QString &from)
{
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), st.st_gid);
    giveAttributes(fd, from);
    struct stat now {};
    return ::fchmod(fd, st.st_mode & 07777) == 0 || (::fstat(fd, &now) == 0 && (now.st_mode & 07777) == (st.st_mode & 07777));
}

// Writes a file or folder to the disk by its name; 0 when done, else the
// system's error number.
int syncPath(const QString &p, int flags)
{
    const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}
} // namespace

void removeSidecars(const QString &p)
{
    if (removeJournalFiles(p))
        syncFolder(p);
}

void removeDatabaseFile(const QString &p)
{
    const bool removed = removeFile(p);
    if (removeJournalFiles(p) || removed)
        syncFolder(p);
}

RunFiles newRunFiles(const QString &dbPath)
{
    const QString folder = QFileInfo(dbPath).absolutePath() + QLatin1Char('/');
    const QString start = stationRepairPrefix(dbPath) + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
    for (;;) {
        const QString name = start + QStringLiteral("%1").arg(QRandomGenerator::global()->generate() % 100000u, 5, 10, QLatin1Char('0'));
        if (QDir(folder).entryList({name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System).isEmpty())
            return RunFiles{folder + name};
    }
}

std::optional<RunFile> runFileOf(const QString &fileName, const QString &dbPath)
{
    // base, station, process, five digits, the run's ending, a journal file's.
    static const QRegularExpression form(QStringLiteral("^(.+)\\.([^.]+)\\.([1-9][0-9]{0,18})-([0-9]{5})"
                                                        "(\\.tmp|\\.bak|\\.swap\\.bak|\\.part)(-journal|-wal|-shm)?$"));
    const QRegularExpressionMatch m = form.match(fileName);
    const QFileInfo database(dbPath);
    if (!m.hasMatch() || m.captured(1) != database.completeBaseName())
        return std::nullopt;
    const QString ending = m.captured(5);
    RunFile file;
    file.kind = ending == QLatin1String(".tmp")   ? RunFile::Kind::Work
              : ending == QLatin1String(".bak")   ? RunFile::Kind::Backup
              : ending == QLatin1String(".part")  ? RunFile::Kind::Partial
                                                  : RunFile::Kind::SwapBackup;
    file.journal = m.captured(6);
    if (file.kind == RunFile::Kind::Partial && !file.journal.isEmpty())
        return std::nullopt;
    file.files.stem = database.absolutePath() + QLatin1Char('/') + fileName.left(m.capturedStart(5));
    file.thisStation = m.captured(2) == stationName();
    file.pid = m.captured(3).toLongLong();
    return file;
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

bool syncFile(const QString &p)
{
    return syncPath(p, 0) == 0;
}

bool takeRights(const QString &p, const QString &from)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    const int fd = ::open(QFile::encodeName(p).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool given = giveRights(fd, st, from);
    ::close(fd);
    return given;
}

bool syncFolder(const QString &p)
{
    // A file system that keeps no folder of its own to write (some shares)
    // says so; its renames are then as written as they will be.
    const int error = syncPath(QFileInfo(p).absolutePath(), O_DIRECTORY);
    return error == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

bool copyWhole(const QString &from, const QString &to, const QString &partial)
{
    QFile in, out(partial);
    bool ok = files::openToRead(in, from) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    constexpr qint64 chunk = 1 << 20;
    while (ok && !in.atEnd()) {
        const QByteArray block = in.read(chunk);
        ok = !block.isEmpty() && out.write(block) == block.size();
    }
    // A copy put back in the file's place keeps the file's rights.
    struct stat st {};
    if (ok && ::fstat(in.handle(), &st) == 0)
        giveRights(out.handle(), st, from);
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    out.close();
    if (ok)
        crash::point("repair copy written");
    if (!ok || !moveFile(partial, to)) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

bool moveFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return false;
    // Renames on a network share reach its disk in any order: the folder
    // is written before the next step counts on this one.
    const bool written = syncFolder(to);
    crash::point("repair file renamed");
    return written;
}

bool copyLogs(const QString &from, const QString &to, const QString &partial)
{
    for (const QString &log : logSuffixes())
        if (QFileInfo(from + log).size() > 0 && !copyWhole(from + log, to + log, partial))
            return false;
    return true;
}

bool copyWithLogs(const QString &from, const QString &to, const QString &partial)
{
    return copyLogs(from, to, partial) && copyWhole(from, to, partial);
}

bool moveBackup(const QString &from, const QString &to)
{
    for (const QString &log : logSuffixes())
        if (QFileInfo::exists(from + log) && !moveFile(from + log, to + log))
            return false;
    return moveFile(from, to);
}

bool sameContents(const QString &a, const QString &b)
{
    QFile fa, fb;
    if (QFileInfo(a).size() != QFileInfo(b).size() || !files::openToRead(fa, a) || !files::openToRead(fb, b))
        return false;
    constexpr qint64 chunk = 1 << 20;
    while (!fa.atEnd()) {
        if (fa.read(chunk) != fb.read(chunk))
            return false;
    }
    return true;
}

bool sameState(const QString &copy, const QString &dbPath)
{
    return !hasLog(copy) && !hasLog(dbPath) && QFileInfo(dbPath).isFile() && sameContents(copy, dbPath);
}

bool restoreBackup(const QString &backup, const QString &dbPath, const QString &partial)
{
    if (hasLog(backup))
        removeDatabaseFile(dbPath); // missing, never beside the backup's logs
    else
        removeSidecars(dbPath);
    return copyWithLogs(backup, dbPath, partial);
}

} // namespace dk::repair_files
