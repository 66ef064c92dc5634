/*
 * Reuses the program's open connection when it is on the same absolute file and outside any
 * transaction. Otherwise it opens one, which m_own owns and closes.
 */
#include "DbAccess.h"

#include "database/ProgramState.h"

#include <QFileInfo>

namespace dk::viewkit {

DbAccess::DbAccess(const QString &file)
{
    auto &s = state();
    const QString path = file.isEmpty() ? s.gDBPath : file;
    const bool shared = s.gDB && s.gDB->isOpen() && s.gDB->transactionDepth() == 0
        && QFileInfo(path).absoluteFilePath() == QFileInfo(s.gDB->path()).absoluteFilePath();
    if (shared) {
        m_db = s.gDB.get();
        return;
    }
    m_own = db::Database::open(path);
    m_db = m_own.get();
}

} // namespace dk::viewkit
