/*
 * Opens, makes, renames and removes names in folders that others may write, each step reaching its
 * name through reach() as a folder descriptor plus a last name. The opens first look at the name
 * with fstatat and refuse anything that is not a regular file or that the engine holds. They then
 * open with O_NONBLOCK and compare device and inode against that look, looking again, up to eight
 * times, when the name changed hands in between. Failures come back as FileOpen or FileStep,
 * holding errno and words built from kindWords or strerror. useToRead prefers the engine's own
 * descriptor and falls back to openToRead, and adopt hands a descriptor to a QFile.
 */
#include "PlainFile.h"
#include "EngineFiles.h"

#include "HeldFolder.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::files {

namespace {

// Maps the file-type bits of st_mode to a NameKind; character and block devices both give Device,
// and a mode that matches none of the tests gives Unknown.
NameKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return NameKind::Regular;
    if (S_ISLNK(mode))
        return NameKind::Link;
    if (S_ISFIFO(mode))
        return NameKind::Fifo;
    if (S_ISDIR(mode))
        return NameKind::Folder;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return NameKind::Device;
    if (S_ISSOCK(mode))
        return NameKind::Socket;
    return NameKind::Unknown;
}

QString notPlainWords(const QString &path, NameKind kind)
{
    return QStringLiteral("'%1' is %2, not a file of the program's").arg(path, kindWords(kind));
}

QString systemWords(const QString &path, int error)
{
    return QStringLiteral("'%1': %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

// The words depend on kind: Absent or Regular gives the system's message for error, and any other
// kind names what stands there instead. For example, a Link with ELOOP gives "'p' is a symbolic
// link, not a file of the program's" rather than the text of strerror.
FileOpen failed(const QString &path, int error, NameKind kind = NameKind::Absent)
{
    FileOpen out;
    out.error = error;
    out.why = kind == NameKind::Absent || kind == NameKind::Regular ? systemWords(path, error) : notPlainWords(path, kind);
    return out;
}

// A file the database engine holds open in this process is refused: a
// descriptor of ours on it, closed, would drop the engine's locks.
FileOpen heldByEngine(const QString &path)
{
    openOfEngineFileAsked(path);
    FileOpen out;
    out.error = EBUSY;
    out.why = heldByEngineWords(path);
    return out;
}

// Opens the name that was looked at as a regular file (looked), never
// waiting on a FIFO that took the name since: the descriptor; -1 with errno
// set when the open fails; -2 when the name changed hands between the look
// and the open (look again).
int openAsLooked(const Reached &name, int flags, const struct stat &looked)
{
    // O_NONBLOCK keeps an open of a FIFO that took the name from blocking, O_CLOEXEC keeps the
    // descriptor out of programs started later, and O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd = ::openat(name.folder, name.c(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat opened {};
    // Only a regular file with the same device and inode as the look counts. Anything else, a
    // failing fstat included, is closed and reported as -2 so that the caller looks again.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino) {
        ::close(fd);
        return -2;
    }
    // Non-blocking mode is cleared only after the check, so reads and writes on the regular file
    // behave as after a plain open; a failing F_GETFL leaves it set.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

} // namespace

QString kindWords(NameKind kind)
{
    switch (kind) {
    case NameKind::Absent: return QStringLiteral("nothing");
    case NameKind::Regular: return QStringLiteral("a file");
    case NameKind::Link: return QStringLiteral("a symbolic link");
    case NameKind::Fifo: return QStringLiteral("a FIFO (named pipe)");
    case NameKind::Folder: return QStringLiteral("a folder");
    case NameKind::Device: return QStringLiteral("a device");
    case NameKind::Socket: return QStringLiteral("a socket");
    default: return QStringLiteral("not a regular file");
    }
}

// statReached follows links (flags 0), while statNamed passes AT_SYMLINK_NOFOLLOW so that a link
// reports itself.
bool statReached(const QString &path, struct stat *st)
{
    const Reached name = reach(path);
    return ::fstatat(name.folder, name.c(), st, 0) == 0;
}

bool statNamed(const QString &path, struct stat *st)
{
    const Reached name = reach(path);
    return ::fstatat(name.folder, name.c(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

qint64 sizeReached(const QString &path)
{
    struct stat st {};
    // A name that leads to a folder, a device or nothing gives -1, so 0 always means an empty
    // regular file.
    return statReached(path, &st) && S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
}

NameKind kindReached(const QString &path)
{
    struct stat st {};
    // ENOENT (the last name is missing) and ENOTDIR (a step of the path is no folder) count as
    // Absent; any other failure, such as EACCES, is Unknown.
    if (!statReached(path, &st))
        return errno == ENOENT || errno == ENOTDIR ? NameKind::Absent : NameKind::Unknown;
    return kindOfMode(st.st_mode);
}

NameKind kindOf(const QString &path)
{
    struct stat st {};
    if (!statNamed(path, &st))
        return errno == ENOENT || errno == ENOTDIR ? NameKind::Absent : NameKind::Unknown;
    return kindOfMode(st.st_mode);
}

bool namesOpenFile(int fd, const QString &path)
{
    struct stat held {}, named {};
    // An st_nlink of 0 means the open file has lost every name. Otherwise the name, not followed,
    // must lead to the same device and inode.
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && statNamed(path, &named) &&
           S_ISREG(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

QString whyNotPlain(const QString &path)
{
    const NameKind kind = kindOf(path);
    if (kind == NameKind::Absent || kind == NameKind::Regular)
        return {};
    return notPlainWords(path, kind);
}

FileOpen createNew(const QString &path, mode_t mode)
{
    const Reached name = reach(path);
    // O_EXCL makes the name or fails, whatever stands there: a link, even a
    // dangling one, is never followed.
    const int fd = ::openat(name.folder, name.c(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        const int e = errno;
        // After EEXIST the name is looked at again to word the failure. A regular file there, or
        // nothing by the time of the second look, gives "already there", while a link, folder or
        // FIFO is named by its kind.
        const NameKind kind = e == EEXIST ? kindOf(path) : NameKind::Absent;
        FileOpen out = failed(path, e, kind);
        if (e == EEXIST && (kind == NameKind::Regular || kind == NameKind::Absent))
            out.why = QStringLiteral("'%1' is already there").arg(path);
        return out;
    }
    FileOpen out;
    out.fd = fd;
    return out;
}

FileOpen openPlain(const QString &path, int flags, bool create, mode_t mode)
{
    const Reached name = reach(path);
    // Each pass looks without following, then opens. A change of the name between the two sends
    // the loop back to the top, for at most eight passes.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat named {};
        if (::fstatat(name.folder, name.c(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
            const int e = errno;
            // When create is set, a missing name is made through createNew, so it never follows a
            // link; an EEXIST from it is a race lost to another maker.
            if (e == ENOENT && create) {
                FileOpen made = createNew(path, mode);
                if (made.ok() || made.error != EEXIST)
                    return made;
                continue; // someone made it meanwhile: look again
            }
            return failed(path, e);
        }
        const NameKind kind = kindOfMode(named.st_mode);
        if (kind != NameKind::Regular)
            return failed(path, kind == NameKind::Link ? ELOOP : EINVAL, kind);
        if (engineHolds(named))
            return heldByEngine(path);
        // Should a FIFO have taken the name since the look, the open does
        // not wait for a writer or reader.
        const int fd = openAsLooked(name, (flags & ~O_CREAT & ~O_EXCL) | O_NOFOLLOW, named);
        if (fd == -2)
            continue;
        if (fd < 0) {
            const int e = errno;
            // ELOOP means a link took the name, and ENXIO comes from a non-blocking write-only
            // open of a FIFO with no reader; both mean the name changed hands.
            if (e == ELOOP || e == ENXIO)
                continue;
            // The name vanished since the look; with create set, the next pass makes it.
            if (e == ENOENT && create)
                continue;
            return failed(path, e);
        }
        FileOpen out;
        out.fd = fd;
        return out;
    }
    // After eight lost races the failure is worded by what stands there now. A regular file is
    // worded as Unknown, so the text reads "not a regular file" instead of the system's text for
    // EINVAL.
    const NameKind kind = kindOf(path);
    return failed(path, kind == NameKind::Link ? ELOOP : EINVAL, kind == NameKind::Regular ? NameKind::Unknown : kind);
}

FileOpen openToRead(const QString &path)
{
    const Reached name = reach(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat reached {};
        // Links are followed (flags 0), and a failing look is returned at once, without another
        // pass.
        if (::fstatat(name.folder, name.c(), &reached, 0) != 0)
            return failed(path, errno);
        if (!S_ISREG(reached.st_mode))
            return failed(path, EINVAL, kindOfMode(reached.st_mode));
        if (engineHolds(reached))
            return heldByEngine(path);
        // Should a FIFO have taken the name since the look, the open does
        // not wait for a writer.
        const int fd = openAsLooked(name, O_RDONLY, reached);
        // -2 or ENXIO means a FIFO or another file took the name between the look and the open, so
        // the loop looks again.
        if (fd == -2 || (fd < 0 && errno == ENXIO))
            continue;
        if (fd < 0)
            return failed(path, errno);
        FileOpen out;
        out.fd = fd;
        return out;
    }
    return failed(path, EINVAL, NameKind::Unknown);
}

FileOpen createNextFree(const std::function<QString(int)> &nameFor, mode_t mode, QString *madePath, int tries)
{
    FileOpen last;
    // Names are tried in order from 0. Only EEXIST moves on to the next name, and any other
    // failure stops at once. With tries at 0, a default FileOpen comes back, with fd -1 and error
    // 0.
    for (int n = 0; n < tries; ++n) {
        const QString path = nameFor(n);
        last = createNew(path, mode);
        if (last.ok()) {
            if (madePath)
                *madePath = path;
            return last;
        }
        if (last.error != EEXIST)
            return last;
    }
    return last;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const Reached f = reach(from), t = reach(to);
    if (::renameat2(f.folder, f.c(), t.folder, t.c(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the file system or kernel lacks RENAME_NOREPLACE; any other errno,
    // EEXIST included, is final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // linkat fails with EEXIST when anything stands under to, which keeps the no-replace rule in
    // the fallback.
    if (::linkat(f.folder, f.c(), t.folder, t.c(), 0) != 0)
        return false;
    // If the old name cannot be removed, the new link is taken away again so that both names are
    // as before, and errno from that failed unlink is restored.
    if (::unlinkat(f.folder, f.c(), 0) != 0) {
        const int e = errno;
        ::unlinkat(t.folder, t.c(), 0);
        errno = e;
        return false;
    }
    return true;
}

bool renameReplacing(const QString &from, const QString &to)
{
    const Reached f = reach(from), t = reach(to);
    return ::renameat(f.folder, f.c(), t.folder, t.c()) == 0;
}

bool removeName(const QString &path)
{
    const Reached name = reach(path);
    return ::unlinkat(name.folder, name.c(), 0) == 0;
}

int openReached(const QString &path, int flags)
{
    const Reached name = reach(path);
    // Only O_CLOEXEC is added, so unlike openPlain this follows links and may block on a FIFO.
    return ::openat(name.folder, name.c(), flags | O_CLOEXEC);
}

namespace {
FileStep stepFailed(const QString &path, int error)
{
    // The words match those of createNew: EEXIST on a regular file, or on a name gone again, gives
    // "already there", and other kinds are named.
    const FileOpen f = failed(path, error, error == EEXIST ? kindOf(path) : NameKind::Absent);
    FileStep out{error, f.why};
    if (error == EEXIST && (kindOf(path) == NameKind::Regular || kindOf(path) == NameKind::Absent))
        out.why = QStringLiteral("'%1' is already there").arg(path);
    return out;
}
} // namespace

FileStep makeNewFolder(const QString &path, mode_t mode)
{
    const Reached name = reach(path);
    if (::mkdirat(name.folder, name.c(), mode) != 0)
        return stepFailed(path, errno);
    return {};
}

FileStep renameNew(const QString &from, const QString &to)
{
    if (renameNoReplace(from, to))
        return {};
    // errno is still the one left by renameNoReplace, which restores it on its fallback path.
    return stepFailed(to, errno);
}

FileStep lookToRead(const QString &path)
{
    const Reached name = reach(path);
    struct stat reached {};
    if (::fstatat(name.folder, name.c(), &reached, 0) != 0) {
        const FileOpen f = failed(path, errno);
        return {f.error, f.why};
    }
    if (!S_ISREG(reached.st_mode))
        return {EINVAL, notPlainWords(path, kindOfMode(reached.st_mode))};
    // AT_EACCESS checks read rights with the effective IDs without opening, so no descriptor of
    // ours is made and closed on a file the engine may hold.
    if (::faccessat(name.folder, name.c(), R_OK, AT_EACCESS) != 0) {
        const FileOpen f = failed(path, errno);
        return {f.error, f.why};
    }
    return {};
}

FileStep useToRead(const QString &path, const std::function<void(int fd)> &use)
{
    // The engine may take or let go of the file between the look and the
    // open: looked at again then.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st {};
        // When the engine holds the file, a true return from useEngineDescriptor ends the step.
        // Otherwise openToRead is tried, and an EBUSY from it, the engine having taken the file
        // since the look, brings another pass.
        if (statReached(path, &st) && useEngineDescriptor(st, use))
            return {};
        const FileOpen opened = openToRead(path);
        if (opened.ok()) {
            use(opened.fd);
            ::close(opened.fd);
            return {};
        }
        if (opened.error != EBUSY)
            return {opened.error, opened.why};
    }
    // Reached only when all eight passes ended in EBUSY.
    return {EBUSY, heldByEngineWords(path)};
}

bool adopt(QFile &file, FileOpen &opened, int qtOpenMode)
{
    if (!opened.ok())
        return false;
    // On failure the descriptor is closed here and fd is set to -1, so the caller never closes it
    // twice; on success the QFile owns it.
    if (!file.open(opened.fd, QIODevice::OpenMode(qtOpenMode), QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        opened.fd = -1;
        return false;
    }
    opened.fd = -1; // the QFile has it now
    return true;
}

} // namespace dk::files
