#include "WriteAccess.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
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
    if (::access(path.constData(), W_OK) != 0)
        return QStringLiteral("the file does not allow changes (%1)").arg(systemReason(errno));
    const QString folder = QFileInfo(file).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("its folder %1 does not allow new files (%2)").arg(folder, systemReason(errno));
    return {};
}

} // namespace dk::files
