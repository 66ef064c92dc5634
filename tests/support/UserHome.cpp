/*
 * Points HOME at a temporary folder and unsets XDG_CONFIG_HOME for as long as the object lives,
 * saving both values first so that they are put back when it ends.
 */
#include "UserHome.h"

#include <QDir>
#include <QFile>

namespace dk::test {

UserHome::UserHome(bool withDocuments)
    : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME")), m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    if (withDocuments)
        QDir().mkpath(documents());
}

UserHome::~UserHome()
{
    qputenv("HOME", m_oldHome);
    // Set again only if it was set before; otherwise it stays unset.
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
}

QString UserHome::folder(const QString &name) const
{
    const QString path = m_home.filePath(name);
    // mkpath makes missing parents too and succeeds when the folder is already there.
    QDir().mkpath(path);
    return path;
}

} // namespace dk::test
