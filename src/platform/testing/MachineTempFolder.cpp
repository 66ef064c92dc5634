/*
 * Saves TMPDIR, builds the engine's folder, then points TMPDIR at the folder; the destructor
 * restores or unsets TMPDIR.
 */
#include "MachineTempFolder.h"

#include <QFile>

namespace dk::test {

MachineTempFolder::MachineTempFolder(const QString &folder) : m_before(qgetenv("TMPDIR")), m_engine(folder)
{
    qputenv("TMPDIR", QFile::encodeName(folder));
}

MachineTempFolder::~MachineTempFolder()
{
    if (m_before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_before);
}

} // namespace dk::test
