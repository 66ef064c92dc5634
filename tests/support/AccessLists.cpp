/*
 * Reads a file's extended attributes into a name-to-value map, and builds a raw POSIX access-list
 * value that tests can set on a file or compare with what attributesOf returns.
 */
#include "AccessLists.h"

#include <QFile>

#include <sys/xattr.h>

namespace dk::test {

QMap<QByteArray, QByteArray> attributesOf(const QString &file)
{
    QMap<QByteArray, QByteArray> out;
    const QByteArray p = QFile::encodeName(file);
    // Names come back in one buffer, separated by NULs. When the list cannot be read, or does not
    // fit in 4096 bytes, listxattr returns -1, and the clamp to 0 leaves the map empty.
    QByteArray names(4096, '\0');
    const ssize_t size = ::listxattr(p.constData(), names.data(), names.size());
    for (const QByteArray &n : names.left(size > 0 ? size : 0).split('\0')) {
        if (n.isEmpty())
            continue;
        // A value that fails to read, or is larger than 4096 bytes, is stored as an empty array,
        // so its name still appears in the map.
        QByteArray value(4096, '\0');
        const ssize_t got = ::getxattr(p.constData(), n.constData(), value.data(), value.size());
        out[n] = value.left(got > 0 ? got : 0);
    }
    return out;
}

QByteArray accessListFor(uid_t user)
{
    QByteArray acl;
    // Each number is appended as its in-memory bytes, so the result follows the host's byte order.
    const auto add32 = [&](quint32 v) { acl.append(reinterpret_cast<const char *>(&v), 4); };
    const auto entry = [&](quint16 tag, quint16 rights, quint32 id) {
        acl.append(reinterpret_cast<const char *>(&tag), 2);
        acl.append(reinterpret_cast<const char *>(&rights), 2);
        add32(id);
    };
    // The 4-byte version word comes first, then five entries of 8 bytes each: 4 + 40 = 44 bytes in
    // all.
    add32(2);
    entry(0x01, 6, quint32(-1)); // the owner: read, write
    entry(0x02, 6, user);        // the other user: read, write
    entry(0x04, 4, quint32(-1)); // the group: read
    entry(0x10, 6, quint32(-1)); // the mask: read, write
    entry(0x20, 0, quint32(-1)); // others: nothing
    return acl;
}

} // namespace dk::test
