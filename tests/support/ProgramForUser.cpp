/*
 * Checks, from a forked child that has taken another user's ids, whether that user may reach a
 * path, and passes the answer back to the parent over a pipe as an errno value. ProgramForUser
 * places a program in a temporary folder of its own, opens the folder and the program to all
 * users, and then runs that check with execute rights.
 */
#include "ProgramForUser.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dk::test {

QString whyUserCannotReach(uid_t user, gid_t group, const QString &path, int mode)
{
    const QByteArray p = QFile::encodeName(path);
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("no pipe to ask a child through (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        int error = 0;
        // Groups go first and the user id last: once the user id is dropped, the child may no
        // longer change its groups. The test's own extra groups would otherwise still count in
        // access. A failure with errno 0 is sent as EPERM, so the parent never reads it as a yes.
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0)
            error = errno ? errno : EPERM;
        else if (::access(p.constData(), mode) != 0)
            error = errno;
        // _exit keeps the child from running the parent's exit handlers. The exit code is not
        // read; only the bytes on the pipe count.
        const ssize_t written = ::write(pipe[1], &error, sizeof error);
        ::_exit(written == ssize_t(sizeof error) ? 0 : 1);
    }
    ::close(pipe[1]);
    int error = EINVAL;
    // The error stays EINVAL and told stays false when fork failed or the child died before it
    // wrote a whole int.
    const bool told = child > 0 && ::read(pipe[0], &error, sizeof error) == ssize_t(sizeof error);
    ::close(pipe[0]);
    int status = 0;
    // The child is waited for, so that no ended child is left behind.
    if (child > 0)
        ::waitpid(child, &status, 0);
    if (!told)
        return QStringLiteral("no child could be asked as uid %1").arg(user);
    if (error == 0)
        return {};
    return QStringLiteral("uid %1 cannot reach %2 (%3)").arg(user).arg(path, QString::fromLocal8Bit(std::strerror(error)));
}

ProgramForUser::ProgramForUser(const QString &program, uid_t user, gid_t group)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder could be made for %1").arg(program);
        return;
    }
    m_path = m_dir.filePath(QFileInfo(program).fileName());
    const QByteArray from = QFile::encodeName(program), to = QFile::encodeName(m_path);
    // A second name of the program costs nothing where the two folders
    // share a file system; a copy serves elsewhere.
    const bool placed = ::link(from.constData(), to.constData()) == 0 || QFile::copy(program, m_path);
    // With a link, the chmod also changes the program under its first name, since both names are
    // one file.
    if (!placed || ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) != 0 || ::chmod(to.constData(), 0755) != 0) {
        m_why = QStringLiteral("%1 could not be put in %2").arg(program, m_dir.path());
        return;
    }
    // An empty answer leaves m_why empty, which is what makes ready() true.
    m_why = whyUserCannotReach(user, group, m_path, X_OK);
}

} // namespace dk::test
