#include "HeldFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::files {

namespace {

// The names of the folders held, by descriptor: what a path through one is
// told as.
QMutex g_mutex;
std::map<int, QString> g_names;

// The start of a path into a folder held, before its descriptor's number.
constexpr char kThrough[] = "/proc/self/fd/";

QString throughDescriptor(int fd)
{
    return QLatin1String(kThrough) + QString::number(fd);
}

// Whether a folder opened holds nothing.
bool isEmptyFolder(int fd)
{
    const int own = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return false;
    DIR *dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    bool empty = true;
    while (const dirent *e = ::readdir(dir))
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    ::closedir(dir);
    return empty;
}

// What stands under a name instead of the folder held, in words.
QString standingWords(const QString &path, const struct stat *st)
{
    if (!st)
        return QStringLiteral("nothing stands there now");
    if (S_ISLNK(st->st_mode))
        return QStringLiteral("a symbolic link to '%1' stands there now").arg(QFileInfo(path).symLinkTarget());
    if (S_ISDIR(st->st_mode))
        return QStringLiteral("another folder stands there now");
    return QStringLiteral("%1 stands there now").arg(kindWords(kindOf(path)));
}

} // namespace

HeldFolder::~HeldFolder()
{
    letGo();
}

HeldFolder::HeldFolder(HeldFolder &&other) noexcept
    : m_fd(other.m_fd), m_name(std::move(other.m_name)), m_device(other.m_device), m_inode(other.m_inode)
{
    other.m_fd = -1;
}

HeldFolder &HeldFolder::operator=(HeldFolder &&other) noexcept
{
    if (this != &other) {
        letGo();
        m_fd = other.m_fd;
        m_name = std::move(other.m_name);
        m_device = other.m_device;
        m_inode = other.m_inode;
        other.m_fd = -1;
    }
    return *this;
}

FileStep HeldFolder::make(const QString &path, mode_t mode)
{
    letGo();
    const FileStep made = makeNewFolder(path, mode);
    if (!made.ok())
        return made;
    // Opened at once, never through a link that took the name meanwhile;
    // a FIFO there is no folder, and the open does not wait on it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // Rights beyond those asked are someone else's doing (the set-group-ID
    // bit a shared folder hands its new folders is no right).
    return take(fd, path, ~mode & 0777, true);
}

FileStep HeldFolder::hold(const QString &path)
{
    letGo();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    return take(fd, path, 0, false);
}

FileStep HeldFolder::take(int fd, const QString &path, mode_t beyond, bool empty)
{
    struct stat st {};
    const bool ours = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
                      (st.st_mode & beyond) == 0 && (!empty || isEmptyFolder(fd));
    if (!ours) {
        if (fd >= 0)
            ::close(fd);
        struct stat named {};
        const bool there = ::lstat(QFile::encodeName(path).constData(), &named) == 0;
        if (empty)
            return {EBUSY, QStringLiteral("the folder '%1' made for the run was taken from under its name: %2")
                               .arg(path, standingWords(path, there ? &named : nullptr))};
        return {EBUSY, QStringLiteral("'%1' is not a folder of this user's: %2").arg(path, there && S_ISDIR(named.st_mode)
                                                                                             ? QStringLiteral("another user's folder stands there")
                                                                                             : standingWords(path, there ? &named : nullptr))};
    }
    // Everything in it is reached through the descriptor: each step on a
    // name in it takes the descriptor (files::reach, and the engine's
    // system calls), never the folder's name.
    m_fd = fd;
    m_name = QFileInfo(path).absoluteFilePath();
    m_device = st.st_dev;
    m_inode = st.st_ino;
    const QMutexLocker lock(&g_mutex);
    g_names[fd] = m_name;
    return {};
}

QString HeldFolder::path() const
{
    return held() ? throughDescriptor(m_fd) : QString();
}

QString HeldFolder::pathOf(const QString &fileName) const
{
    return path() + QLatin1Char('/') + fileName;
}

QString HeldFolder::whyNotUnderItsName() const
{
    struct stat st {};
    if (::lstat(QFile::encodeName(m_name).constData(), &st) != 0)
        return standingWords(m_name, nullptr);
    if (S_ISDIR(st.st_mode) && st.st_dev == m_device && st.st_ino == m_inode)
        return {};
    return standingWords(m_name, &st);
}

FileStep HeldFolder::removeAndLetGo()
{
    if (!held())
        return {};
    const QFileInfo named(m_name);
    // The name is looked at and removed in its shared folder, held open for
    // the two steps.
    const int parent = ::open(QFile::encodeName(named.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const QByteArray base = QFile::encodeName(named.fileName());
    struct stat st {};
    FileStep out;
    if (parent < 0) {
        out = {errno, QStringLiteral("the folder '%1' cannot be opened").arg(named.absolutePath())};
    } else if (::fstatat(parent, base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != m_device ||
               st.st_ino != m_inode) {
        out = {EBUSY, whyNotUnderItsName()};
    } else if (::unlinkat(parent, base.constData(), AT_REMOVEDIR) != 0) {
        out = {errno, QStringLiteral("'%1' could not be removed").arg(m_name)};
    }
    if (parent >= 0)
        ::close(parent);
    letGo();
    return out;
}

void HeldFolder::letGo()
{
    if (m_fd < 0)
        return;
    {
        const QMutexLocker lock(&g_mutex);
        g_names.erase(m_fd);
    }
    ::close(m_fd);
    m_fd = -1;
}

int HeldFolder::folderOf(const char *path, const char **name)
{
    *name = nullptr;
    const size_t start = sizeof kThrough - 1;
    if (std::strncmp(path, kThrough, start) != 0)
        return -1;
    int fd = 0;
    const char *at = path + start;
    if (*at < '0' || *at > '9')
        return -1;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (fd > 100000000)
            return -1;
        fd = fd * 10 + (*at - '0');
    }
    if (*at != '\0' && *at != '/')
        return -1;
    {
        const QMutexLocker lock(&g_mutex);
        if (g_names.find(fd) == g_names.end())
            return -1;
    }
    while (*at == '/')
        ++at;
    *name = *at != '\0' ? at : nullptr;
    return fd;
}

QString HeldFolder::named(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    const char *name = nullptr;
    const int fd = folderOf(encoded.constData(), &name);
    if (fd < 0)
        return path;
    const QMutexLocker lock(&g_mutex);
    const auto found = g_names.find(fd);
    if (found == g_names.end())
        return path;
    return found->second + (name ? QLatin1Char('/') + QFile::decodeName(name) : QString());
}

Reached reach(const QString &path)
{
    Reached out;
    out.name = QFile::encodeName(path);
    const char *name = nullptr;
    const int fd = HeldFolder::folderOf(out.name.constData(), &name);
    if (fd >= 0) {
        out.folder = fd;
        out.name = name ? QByteArray(name) : QByteArrayLiteral(".");
    }
    return out;
}

} // namespace dk::files
