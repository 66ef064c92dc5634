#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace dk::test {

// Whether a user may reach a path as that user's own program would
// (access(2), with mode R_OK, W_OK, X_OK, in a child process that has taken
// the user's ids): "" when it may, else words that say why not.
QString whyUserCannotReach(uid_t user, gid_t group, const QString &path, int mode);

// A program put where another user can run it, for a test that runs it as
// that user: the build folder may lie in a folder only its own user may
// enter (a checkout in a private folder). The program is linked, or else
// copied, into a folder of its own in the system's temporary folder, which
// every user may enter, and gone with this object. ready() is false, with
// why() saying so, when the user cannot run it there either.
class ProgramForUser {
public:
    ProgramForUser(const QString &program, uid_t user, gid_t group);
    bool ready() const { return m_why.isEmpty(); }
    QString path() const { return m_path; }
    QString why() const { return m_why; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_why;
};

} // namespace dk::test
