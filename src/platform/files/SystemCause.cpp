/*
 * Turns an errno from a file step into a cause class and a message for the user that names the
 * file, its folder and what to do, with numbers read from the process's resource limits.
 * systemCauseOf sorts the error, and systemCauseText words each class. The limit helpers feed both
 * that text and whyTooFewDescriptors, which counts free descriptor numbers before work on a
 * folder. keepRunningAtFileSizeLimit catches SIGXFSZ so that a write beyond the size limit fails
 * with EFBIG instead of ending the process.
 */
#include "SystemCause.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>

namespace dk::files {

namespace {

QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString folderOf(const QString &file)
{
    // The absolute path of the containing folder, cleaned; a relative file is resolved against the
    // current folder.
    return QDir::cleanPath(QFileInfo(file).absolutePath());
}

// The process's limit of open files (its soft limit), or -1.
long openFileLimit()
{
    struct rlimit limit {};
    // A failing getrlimit and an unlimited soft limit both give -1, so the messages then leave out
    // the number.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return long(limit.rlim_cur);
}

// The largest file this process may write, in bytes, or -1 for none.
qint64 fileSizeLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return qint64(limit.rlim_cur);
}

// Does nothing; catching SIGXFSZ rather than leaving its default action keeps the process alive,
// and the write fails with EFBIG.
void fileSizeLimitMet(int)
{
}

const QString kRaiseTheLimit = QStringLiteral("Raise the number of files a program may open at once (the limit of open files, "
                                              "\"ulimit -n\", of the user's session or of whatever starts Dravick)");

} // namespace

SystemCause systemCauseOf(int error)
{
    // Errors that name the same remedy share a class, such as ENOSPC and EDQUOT for NoRoom. Any
    // error not listed gives None and no text.
    switch (error) {
    case ENOLCK:
        return SystemCause::NoLocks;
    case EMFILE:
    case ENFILE:
        return SystemCause::NoDescriptors;
    case ENOSPC:
    case EDQUOT:
        return SystemCause::NoRoom;
    case EFBIG:
        return SystemCause::FileSizeLimit;
    default:
        return SystemCause::None;
    }
}

QString systemCauseText(int error, const QString &file)
{
    const QString folder = folderOf(file);
    switch (systemCauseOf(error)) {
    case SystemCause::None:
        return {};
    case SystemCause::NoLocks:
        return QStringLiteral("The folder %1 takes no locks: its file system refused the lock Dravick asked for on %2 (%3), as a "
                              "network share without a lock manager does. Dravick keeps the stations that share these files apart "
                              "by their locks and does not work on files it cannot lock. Have the share mounted with locking (its "
                              "server's lock manager running), or keep the files in a folder of a disk that takes locks, then try "
                              "again.")
            .arg(folder, file, systemWords(error));
    case SystemCause::NoDescriptors:
        // ENFILE is the system-wide table being full, while EMFILE is this process's own limit, so
        // only EMFILE gets the advice to raise the process's limit.
        if (error == ENFILE)
            return QStringLiteral("The system may open no more files: its table of open files is full (%1), and Dravick needed "
                                  "another for %2, in the folder %3. Close other programs, or have the system's limit of open "
                                  "files raised, then try again.")
                .arg(systemWords(error), file, folder);
        // The limit is added only when it is finite, e.g. a limit of 1024 gives "...; at most 1024
        // at once".
        return QStringLiteral("Dravick may open no more files: it holds as many open as this process is allowed (%1%2), and it "
                              "needed another for %3, in the folder %4. %5, then try again.")
            .arg(systemWords(error),
                 openFileLimit() > 0 ? QStringLiteral("; at most %1 at once").arg(openFileLimit()) : QString(), file, folder,
                 kRaiseTheLimit);
    case SystemCause::NoRoom:
        return QStringLiteral("There is no room left on the disk of the folder %1 (%2), so %3 could not be written. Make room on that "
                              "disk, then try again.")
            .arg(folder, systemWords(error), file);
    case SystemCause::FileSizeLimit:
        // Without a limit of the process's, the file system's own largest file.
        if (fileSizeLimit() < 0)
            return QStringLiteral("A write to %1, in the folder %2, would make the file larger than its file system allows (%3). "
                                  "Keep the files in a folder of a file system that takes larger files, then try again.")
                .arg(file, folder, systemWords(error));
        // The number of bytes is the soft RLIMIT_FSIZE read again here.
        return QStringLiteral("A file-size limit of this process stopped a write to %1, in the folder %2 (%3): it may write no "
                              "file beyond its first %4 bytes, and Dravick's files are larger. Raise the limit of the size of "
                              "the files a program may write (\"ulimit -f\" of the user's session or of whatever starts "
                              "Dravick), then try again.")
            .arg(file, folder, systemWords(error))
            .arg(fileSizeLimit());
    }
    // Reached only for a value outside the listed cases.
    return {};
}

void keepRunningAtFileSizeLimit()
{
    struct sigaction action {};
    action.sa_handler = fileSizeLimitMet;
    sigemptyset(&action.sa_mask);
    // SA_RESTART has other system calls that the signal interrupts go on instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

int descriptorsLeft(int enough)
{
    const long limit = openFileLimit();
    if (limit < 0)
        return -1;
    // A new file takes the lowest number below the limit that no open file
    // holds: the numbers free are asked of the system one by one (it need
    // show no list of them: /proc may not be mounted), until enough are
    // found.
    int free = 0;
    // Each number below the limit is probed with F_GETFD, and EBADF marks it as free. The count
    // stops at enough, so the result is at most enough: with enough 4 and 100 free, it gives 4.
    for (long fd = 0; fd < limit && free < enough; ++fd)
        if (::fcntl(int(fd), F_GETFD) < 0 && errno == EBADF)
            ++free;
    return free;
}

QString whyTooFewDescriptors(int needed, const QString &folder)
{
    const int left = descriptorsLeft(needed);
    // -1 (no finite limit) or enough free gives no text. For example, needed 40 with 12 left gives
    // the message.
    if (left < 0 || left >= needed)
        return {};
    return QStringLiteral("Dravick may open too few files to work on the folder %1: this process may open at most %2 files at once "
                          "and has %3 of them left, while a station holds up to %4 open at once (the database with its logs and "
                          "locks, the DOS files, the reports' working files). %5, then try again.")
        .arg(QDir::cleanPath(folder))
        .arg(openFileLimit())
        .arg(left)
        .arg(needed)
        .arg(kRaiseTheLimit);
}

} // namespace dk::files
