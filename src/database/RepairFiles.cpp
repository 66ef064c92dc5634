#include "RepairFiles.h"

#include "platform/db/Database.h"
#include "platform/files/CrashPoint.h"
#include "platform/files/DiskSync.h"
#include "platform/files/FileBytes.h"
#include "platform/files/FileRights.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::repair_files {

namespace {

// Backups and work copies are named after the file, the station and the
// process, so that a station can tell its own left-overs from another
// station's.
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
    return QFileInfo(path).fileName() + QLatin1Char('.') + stationName() + QLatin1Char('.');
}

QString fileItNames(const QString &path)
{
    QFileInfo fi(path);
    if (!fi.isSymLink())
        return path;
    if (const QString file = fi.canonicalFilePath(); !file.isEmpty())
        return file;
    // A link to a file that is not there names it all the same.
    for (int step = 0; step < 40 && fi.isSymLink(); ++step)
        fi = QFileInfo(fi.symLinkTarget());
    return fi.isSymLink() ? path : fi.absoluteFilePath();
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

qint64 sizeWithLogs(const QString &p)
{
    qint64 size = QFileInfo(p).size();
    for (const QString &log : logSuffixes())
        size += QFileInfo(p + log).size();
    return size;
}

namespace {
// Whether a writer holds the file: the engine's reserved lock on it, a lock
// on the byte after the first gigabyte, is taken by another process. Asked
// through the engine's own descriptor when the engine holds the file in
// this process (one of ours, closed, would drop its locks), else through
// one opened only as a regular file, never waiting on a FIFO.
bool writerHolds(const QString &p)
{
    const auto reserved = [](int fd) {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x40000001;
        fl.l_len = 1;
        return ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    };
    bool held = false;
    files::useToRead(p, [&](int fd) { held = reserved(fd); });
    return held;
}
} // namespace

bool hasHotJournal(const QString &p, QString *taken)
{
    // A journal begins with these bytes while it holds a write; one that
    // was let go of is removed, emptied or has them zeroed. While its writer
    // still holds the file it is that writer's, not a write cut short.
    static const QByteArray begun("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const QString name = p + QStringLiteral("-journal");
    files::FileOpen opened = files::openPlain(name, O_RDONLY);
    if (!opened.ok()) {
        if (!files::whyNotPlain(name).isEmpty())
            *taken = opened.why;
        return false;
    }
    QFile journal;
    return files::adopt(journal, opened, QIODevice::ReadOnly) && journal.read(begun.size()) == begun && !writerHolds(p);
}

bool removeFile(const QString &p)
{
    if (!files::removeName(p))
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

// Writes a file to the disk by its name: through the engine's own
// descriptor when the engine holds it in this process, else through one
// opened only as a regular file. 0 when done, else the system's error number.
int syncFilePath(const QString &p)
{
    int error = 0;
    const files::FileStep used = files::useToRead(p, [&](int fd) { error = ::fsync(fd) == 0 ? 0 : errno; });
    return used.ok() ? error : used.error;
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


namespace {
// The stem of a run of this process: its number n.
QString stemOf(const QString &dbPath, int n)
{
    return QFileInfo(dbPath).absolutePath() + QLatin1Char('/') + stationRepairPrefix(dbPath) +
           QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Whether nothing stands under any name of a backup of that stem.
bool backupNamesFree(const RunFiles &run)
{
    if (files::kindOf(run.backup()) != files::NameKind::Absent)
        return false;
    for (const QString &log : logSuffixes())
        if (files::kindOf(run.backup() + log) != files::NameKind::Absent)
            return false;
    return true;
}

constexpr int kStems = 99999;
} // namespace

NewRun newRun(const QString &dbPath)
{
    NewRun out;
    for (int n = 1; n <= kStems; ++n) {
        RunFiles run{stemOf(dbPath, n), {}};
        if (files::kindOf(run.work()) != files::NameKind::Absent || !backupNamesFree(run))
            continue;
        // Only the run's user may make or change anything in its folder,
        // and the run reaches into it only through the folder it made.
        out.made = out.folder.make(run.work(), 0700);
        if (out.made.error == EEXIST)
            continue;
        if (!out.made.ok())
            return out;
        run.held = out.folder.path();
        files::FileOpen copy = files::createNew(run.copy(), 0600);
        if (!copy.ok()) {
            out.made = {copy.error, files::HeldFolder::named(copy.why)};
            removeWorkFolder(run, out.folder);
            return out;
        }
        ::close(copy.fd);
        out.files = run;
        return out;
    }
    out.made = {EEXIST, QStringLiteral("every name of a run of this process is taken")};
    return out;
}

QString removeWorkFolder(const RunFiles &run, files::HeldFolder &folder)
{
    if (!folder.held())
        return {};
    for (const QString &file : {run.copy(), run.backupBeingWritten(), run.restoring()})
        removeDatabaseFile(file);
    const files::FileStep removed = folder.removeAndLetGo();
    if (!removed.ok())
        return removed.why;
    syncFolder(run.work());
    crash::point("repair file removed");
    return {};
}

void removeLeftWorkFolder(const RunFiles &run)
{
    files::HeldFolder folder;
    if (!folder.hold(run.work()).ok())
        return;
    removeWorkFolder(RunFiles{run.stem, folder.path()}, folder);
}

files::FileStep placeWithLogs(const QString &written, const QString &to)
{
    QStringList placed;
    files::FileStep step;
    for (const QString &log : logSuffixes()) {
        if (files::kindOf(written + log) == files::NameKind::Absent)
            continue;
        step = files::renameNew(written + log, to + log);
        if (!step.ok())
            break;
        placed << log;
        crash::point("repair file renamed");
    }
    if (step.ok())
        step = files::renameNew(written, to);
    if (step.ok()) {
        crash::point("repair file renamed");
        if (!syncFolder(to)) {
            step = {EIO, QStringLiteral("the folder %1 could not be written to the disk after '%2' took its name")
                             .arg(QFileInfo(to).absolutePath(), to)};
            // Not sure of the disk: the file goes back where it was written.
            files::renameNew(to, written);
        }
        if (step.ok())
            return step;
    }
    for (const QString &log : placed)
        files::renameNew(to + log, written + log);
    return step;
}

QString placeBackup(const RunFiles &run, const QString &written, QString *why)
{
    const QString stem = run.stem;
    const int own = stem.right(5).toInt();
    const QString start = stem.left(stem.size() - 5);
    for (int n = own; n <= kStems; ++n) {
        const RunFiles named{start + QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'))};
        // The names of another run of this process, or of what someone put there.
        if ((n != own && files::kindOf(named.work()) != files::NameKind::Absent) || !backupNamesFree(named))
            continue;
        const files::FileStep step = placeWithLogs(written, named.backup());
        if (step.ok())
            return named.backup();
        // A name someone took meanwhile sends the backup on to the next one.
        if (step.error != EEXIST) {
            *why = step.why;
            return {};
        }
    }
    *why = QStringLiteral("every name of a backup of this process beside %1 is taken").arg(stem);
    return {};
}

std::optional<RunFile> runFileOf(const QString &fileName, const QString &dbPath)
{
    // file, station, process, five digits, the run's ending, a backup's log.
    static const QRegularExpression form(QStringLiteral("^(.+)\\.([^.]+)\\.([1-9][0-9]{0,18})-([0-9]{5})"
                                                        "(\\.work|\\.bak)(-journal|-wal)?$"));
    const QRegularExpressionMatch m = form.match(fileName);
    const QFileInfo database(dbPath);
    if (!m.hasMatch() || m.captured(1) != database.fileName())
        return std::nullopt;
    RunFile file;
    file.kind = m.captured(5) == QLatin1String(".work") ? RunFile::Kind::Work : RunFile::Kind::Backup;
    file.log = m.captured(6);
    if (file.kind == RunFile::Kind::Work && !file.log.isEmpty())
        return std::nullopt;
    file.files.stem = database.absolutePath() + QLatin1Char('/') + fileName.left(m.capturedStart(5));
    file.thisStation = m.captured(2) == stationName();
    return file;
}

bool madeByARun(const QString &p, RunFile::Kind kind)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(p).constData(), &st) != 0)
        return false;
    if (kind == RunFile::Kind::Work)
        return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    return S_ISREG(st.st_mode);
}

bool syncFile(const QString &p)
{
    return !crash::syncFails(p) && syncFilePath(p) == 0;
}

bool takeRights(const QString &p, const QString &from)
{
    struct stat st {};
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return false;
    const files::FileOpen opened = files::openPlain(p, O_RDONLY);
    if (!opened.ok())
        return false;
    const int fd = opened.fd;
    const bool given = files::giveRights(fd, st, from);
    ::close(fd);
    return given;
}

bool syncFolder(const QString &p)
{
    if (crash::syncFails(p))
        return false;
    // A file system that keeps no folder of its own to write (some shares)
    // says so; its renames are then as written as they will be.
    const int error = files::syncFolder(QFileInfo(p).absolutePath());
    return error == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

namespace {
// Writes a block whole to a descriptor; 0, or the system's error number.
int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += n;
        size -= n;
    }
    return 0;
}
} // namespace

int copyWhole(const QString &from, const QString &to)
{
    const files::FileOpen made = files::createNew(to, 0600);
    if (!made.ok())
        return made.error;
    // The file and its logs may be open in the engine (the run's hold of
    // the file is the engine's): read through the engine's descriptor then.
    files::FileBytes in;
    int error = in.open(from) ? 0 : in.error();
    constexpr qint64 chunk = 1 << 20;
    while (error == 0) {
        const QByteArray block = in.read(chunk);
        if (block.isEmpty()) {
            error = in.error();
            break;
        }
        error = writeAll(made.fd, block.constData(), block.size());
    }
    // A copy put back in the file's place keeps the file's rights.
    if (error == 0)
        files::giveRights(made.fd, in.status(), from);
    if (error == 0 && ::fsync(made.fd) != 0)
        error = errno;
    ::close(made.fd);
    if (error != 0) {
        removeFile(to);
        return error;
    }
    crash::point("repair copy written");
    return 0;
}

int copyWithLogs(const QString &from, const QString &to)
{
    for (const QString &log : logSuffixes())
        if (QFileInfo(from + log).size() > 0)
            if (const int error = copyWhole(from + log, to + log); error != 0)
                return error;
    return copyWhole(from, to);
}

bool moveFile(const QString &from, const QString &to)
{
    if (!files::renameReplacing(from, to))
        return false;
    // Renames on a network share reach its disk in any order: the folder
    // is written before the next step counts on this one.
    const bool written = syncFolder(to);
    crash::point("repair file renamed");
    return written;
}

bool sameContents(const QString &a, const QString &b)
{
    // Either may be open in the engine: read through the engine's
    // descriptor then.
    files::FileBytes fa, fb;
    if (files::kindOf(a) != files::NameKind::Regular || files::kindOf(b) != files::NameKind::Regular ||
        QFileInfo(a).size() != QFileInfo(b).size() || !fa.open(a) || !fb.open(b))
        return false;
    constexpr qint64 chunk = 1 << 20;
    for (;;) {
        const QByteArray block = fa.read(chunk);
        if (block != fb.read(chunk) || fa.error() != 0 || fb.error() != 0)
            return false;
        if (block.isEmpty())
            return true;
    }
}

bool sameWithLogs(const QString &backup, const QString &dbPath)
{
    for (const QString &log : logSuffixes()) {
        const bool had = QFileInfo(backup + log).size() > 0, has = QFileInfo(dbPath + log).size() > 0;
        if (had != has || (had && !sameContents(backup + log, dbPath + log)))
            return false;
    }
    return sameContents(backup, dbPath);
}

} // namespace dk::repair_files
