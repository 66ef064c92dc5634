/*
 * Swaps the engine's process-wide temporary folder for an engine-allocated copy of the path; the
 * destructor restores the old pointer before freeing the copy.
 */
#include "EngineTempFolder.h"

#include <QFile>

#include <sqlite3.h>

namespace dk::db {

EngineTempFolder::EngineTempFolder(const QString &folder)
{
    m_previous = sqlite3_temp_directory;
    m_own = sqlite3_mprintf("%s", QFile::encodeName(folder).constData());
    sqlite3_temp_directory = m_own;
}

EngineTempFolder::~EngineTempFolder()
{
    sqlite3_temp_directory = m_previous;
    sqlite3_free(m_own);
}

} // namespace dk::db
