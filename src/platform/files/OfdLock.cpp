#include "OfdLock.h"
#include "FileRights.h"

#include "CrashPoint.h"
#include "PlainFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dk::files {

bool OfdLock::lock(int fd, off_t start, off_t length, Kind kind, bool wait)
{
    struct flock fl {};
    fl.l_type = kind == Kind::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    int rc;
    do {
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool OfdLock::unlock(int fd, off_t start, off_t length)
{
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    fl.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

LockFile::~LockFile()
{
    release();
}

namespace {

// A new lock file takes the rights of the file it guards, its access lists
// among them, but for the bits that run or set ids: whoever may write that
// file may take the lock, whoever made the lock file.
void giveRightsOf(int fd, const QString &rightsOf)
{
    struct stat guarded {};
    if (rightsOf.isEmpty() || ::stat(QFile::encodeName(rightsOf).constData(), &guarded) != 0)
        return;
    guarded.st_mode &= ~mode_t(07111);
    giveRights(fd, guarded, rightsOf);
}

QString userName(uid_t uid)
{
    struct passwd entry {}, *found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QStringLiteral("%1 (uid %2)").arg(QString::fromLocal8Bit(found->pw_name)).arg(uid);
    return QStringLiteral("uid %1").arg(uid);
}

// Why this user may not write an existing lock file: whose it is, its rights.
QString notWritableWords(const QString &path, int error)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("The lock file %1 cannot be taken (%2).").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    return QStringLiteral("The lock file %1 cannot be taken: it belongs to %2, with rights %3, which do not let this user, %4, "
                          "write it (%5). Have it removed while no one has the file it locks open, or given to the users "
                          "of that file.")
        .arg(path, userName(st.st_uid), QStringLiteral("%1").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')), userName(::geteuid()),
             QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

bool LockFile::acquire(const QString &path, OfdLock::Kind kind, const QString &rightsOf)
{
    release();
    m_failure = 0;
    m_made = false;
    m_refusal.clear();
    // A holder may remove the file between its open here and the lock: the
    // lock counts only on the file the path still names.
    for (int attempt = 0; attempt < 100; ++attempt) {
        bool made = false;
        FileOpen opened = openPlain(path, O_RDWR);
        if (!opened.ok() && opened.error == ENOENT) {
            opened = createNew(path, 0666);
            made = opened.ok();
            if (!made && opened.error == EEXIST && kindOf(path) == NameKind::Regular)
                continue; // made by someone else meanwhile
            if (made)
                giveRightsOf(opened.fd, rightsOf);
        } else if (!opened.ok() && (opened.error == EACCES || opened.error == EPERM || opened.error == EROFS)) {
            // A shared lock is taken on a descriptor open to read; an
            // exclusive one needs the file open to write.
            const int refused = opened.error;
            if (kind == OfdLock::Kind::Shared)
                opened = openPlain(path, O_RDONLY);
            if (!opened.ok()) {
                m_failure = refused;
                if (refused != EROFS)
                    m_refusal = notWritableWords(path, refused);
                return false;
            }
        }
        if (!opened.ok()) {
            m_failure = opened.error;
            const NameKind stands = kindOf(path);
            if (stands != NameKind::Absent && stands != NameKind::Regular)
                m_refusal = QStringLiteral("The lock file cannot be taken: %1.").arg(opened.why);
            return false;
        }
        const int fd = opened.fd;
        crash::point("lock file opened");
        if (!OfdLock::lock(fd, 0, 1, kind, false)) {
            const int error = errno;
            // Held by someone, unless the name names another file by now:
            // its holder removed it and is letting go. The lock is then
            // taken on the file the name names next.
            const bool moved = !namesOpenFile(fd, path);
            ::close(fd);
            if (moved)
                continue;
            m_failure = error == EAGAIN || error == EACCES ? 0 : error;
            return false;
        }
        if (namesOpenFile(fd, path)) {
            m_fd = fd;
            m_path = path;
            m_made = made;
            return true;
        }
        ::close(fd);
    }
    m_failure = EAGAIN;
    return false;
}

void LockFile::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void LockFile::releaseAndRemove()
{
    if (m_fd >= 0) {
        ::unlink(QFile::encodeName(m_path).constData());
        crash::point("lock file removed");
    }
    release();
}

} // namespace dk::files
