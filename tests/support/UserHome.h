#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace dk::test {

// A user of the test's own, for as long as it lives: HOME is a new folder
// (with a Documents folder in it, or none), and the desktop's folder names
// are read from that home alone (XDG_CONFIG_HOME unset), so the Documents
// folder is the one the desktop would name there. The user's own HOME and
// XDG_CONFIG_HOME come back when it ends.
class UserHome {
public:
    explicit UserHome(bool withDocuments);
    ~UserHome();
    UserHome(const UserHome &) = delete;
    UserHome &operator=(const UserHome &) = delete;

    QString home() const { return m_home.path(); }
    QString documents() const { return m_home.filePath(QStringLiteral("Documents")); }
    // A folder of that name in the home, made now.
    QString folder(const QString &name) const;

private:
    QTemporaryDir m_home;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
    bool m_hadConfig = false;
};

} // namespace dk::test
