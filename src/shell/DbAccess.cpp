#include "DbAccess.h"

#include "database/ProgramState.h"

namespace dk::shell {

DbAccess::DbAccess()
{
    auto &s = state();
    // A shared connection that is inside a transaction is not borrowed; the operation opens a
    // separate connection instead.
    if (s.gDB && s.gDB->isOpen() && s.gDB->transactionDepth() == 0) {
        m_db = s.gDB.get();
        return;
    }
    m_own = db::Database::open(s.gDBPath);
    m_db = m_own.get();
}

} // namespace dk::shell
