/*
 * Clears the permission bits of a path for as long as the object lives and sets the saved mode
 * back when it ends; as root it changes nothing.
 */
#include "Unreadable.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::test {

Unreadable::Unreadable(const QString &path) : m_path(path)
{
    if (::geteuid() == 0) {
        m_why = QStringLiteral("as root no permission bits stop a read of %1").arg(path);
        return;
    }
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // Takes away every read, write and search bit and keeps the setuid, setgid and sticky bits,
    // e.g. 0644 becomes 0 and 04755 becomes 04000.
    if (::stat(p.constData(), &st) != 0 || ::chmod(p.constData(), st.st_mode & ~(S_IRWXU | S_IRWXG | S_IRWXO) & 07777) != 0) {
        m_why = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // Saved only once the change took, so the destructor puts back only what was changed.
    m_mode = st.st_mode & 07777;
    m_held = true;
}

Unreadable::~Unreadable()
{
    if (m_held)
        ::chmod(QFile::encodeName(m_path).constData(), m_mode);
}

} // namespace dk::test
