/*
 * Words for why a file cannot be written: whyNotWritable asks the system about the file, then its
 * folder, and tells the first refusal with the system's reason; whyNoWriteBits reads the file's
 * mode alone.
 */
#include "WriteAccess.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::files {

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QString whyNotWritable(const QString &file)
{
    const QByteArray path = QFile::encodeName(file);
    // A file that is refused stops here, so its folder is never asked about.
    if (::access(path.constData(), W_OK) != 0)
        return QStringLiteral("the file does not allow changes (%1)").arg(systemReason(errno));
    const QString folder = QFileInfo(file).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("its folder %1 does not allow new files (%2)").arg(folder, systemReason(errno));
    return {};
}

QString whyNoWriteBits(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0)
        return {};
    // The rights are shown as four octal digits, special bits included: a mode of 0444 reads
    // "0444".
    return QStringLiteral("the file does not allow changes (its rights, %1, let no one write it)")
        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
}

} // namespace dk::files
