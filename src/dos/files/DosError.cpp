/*
 * Turns failed system calls into DOS error numbers with their texts, builds the error for a file
 * whose contents break its layout, and carries refusals as words. fromErrno picks the number and
 * text from errno, then adds the file's name.
 */
#include "DosError.h"

#include "platform/files/SystemCause.h"

#include <cerrno>
#include <cstring>

namespace dk::dos {

DosError::DosError(int number, const QString &description) : Error(number, description) {}

DosError DosError::fromErrno(int errnum, const QString &fileName, const QString &path)
{
    // Any errno not listed below keeps this number, and its text names the system's own cause.
    int number = err::PathFileAccess;
    QString what;
    switch (errnum) {
    case ENOENT:
        number = err::FileNotFound;
        what = QStringLiteral("File not found");
        break;
    case ENOTDIR:
        number = err::PathNotFound;
        what = QStringLiteral("Path not found");
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        number = err::PermissionDenied;
        what = QStringLiteral("Permission denied");
        break;
    // A lock held elsewhere counts as a permission failure. The #if avoids a duplicate case label
    // where both names share one value.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        number = err::PermissionDenied;
        what = QStringLiteral("Permission denied (locked by another program)");
        break;
    case ENOSPC:
    case EDQUOT:
        number = err::DiskFull;
        what = QStringLiteral("Disk full");
        break;
    case EFBIG:
        // The process's file-size limit, not the disk: told as itself,
        // with the file's folder.
        if (!path.isEmpty())
            return DosError(err::DiskFull, files::systemCauseText(errnum, path));
        number = err::DiskFull;
        what = QStringLiteral("A file-size limit of this process stopped a write (%1)").arg(QString::fromLocal8Bit(std::strerror(errnum)));
        break;
    case EIO:
        number = err::DeviceIo;
        what = QStringLiteral("Device I/O error");
        break;
    case EMFILE:
    case ENFILE:
        number = err::TooManyFiles;
        what = QStringLiteral("Too many files");
        break;
    default:
        what = QStringLiteral("Path/File access error (%1)").arg(QString::fromLocal8Bit(std::strerror(errnum)));
        break;
    }
    // An empty fileName leaves the text alone. Otherwise the name follows it, for example "Disk
    // full: JOB.LOG".
    return DosError(number, fileName.isEmpty() ? what : QStringLiteral("%1: %2").arg(what, fileName));
}

DosError DosError::damaged(const QString &fileName, const QString &what)
{
    return DosError(err::BadRecordNumber, QStringLiteral("The DOS file %1 is damaged: %2").arg(fileName, what));
}

// The QString is kept beside the std::string for what(), so message() returns the text exactly as
// given.
DosRefusal::DosRefusal(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

} // namespace dk::dos
