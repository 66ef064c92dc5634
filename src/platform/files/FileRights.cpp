#include "FileRights.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <sys/xattr.h>
#include <unistd.h>

namespace dk::files {

namespace {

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

} // namespace

bool giveRights(int fd, const struct stat &st, const QString &from)
{
    // A change of owner clears the set-id bits: the owner goes first.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), st.st_gid);
    giveAttributes(fd, from);
    struct stat now {};
    return ::fchmod(fd, st.st_mode & 07777) == 0 || (::fstat(fd, &now) == 0 && (now.st_mode & 07777) == (st.st_mode & 07777));
}

} // namespace dk::files
