#include "DurableCommits.h"
#include "Database.h"
#include "DbError.h"

#include "platform/files/DiskSync.h"

namespace dk::db {

DurableCommits::DurableCommits(Database &db) : m_db(db)
{
    if (!files::syncsToDisk())
        return;
    m_before = db.scalar(QStringLiteral("PRAGMA synchronous")).toInt();
    // The write-ahead log syncs at every commit; a rollback journal (a file
    // on a share) has its removal, which commits, on the disk too.
    m_db.exec(QStringLiteral("PRAGMA synchronous=EXTRA"));
}

DurableCommits::~DurableCommits()
{
    if (m_before < 0)
        return;
    try {
        m_db.exec(QStringLiteral("PRAGMA synchronous=%1").arg(m_before));
    } catch (const DbError &) {
        // The connection keeps syncing at every commit: slower, never unsafe.
    }
}

} // namespace dk::db
