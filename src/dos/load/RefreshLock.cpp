#include "RefreshLock.h"

#include "platform/files/SystemCause.h"

#include <QFileInfo>

namespace dk::dosimport {

RefreshLock::RefreshLock(db::Database &db) : m_db(db) {}

RefreshLock::~RefreshLock()
{
    try {
        release();
    } catch (...) {
    }
}

QString RefreshLock::sidecarPath(const QString &dbPath)
{
    const QFileInfo fi(dbPath);
    return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".rfl");
}

bool RefreshLock::take()
{
    if (m_held)
        return true;
    // The file first: a station that is refreshing holds it for as long as
    // its loads run, so another station learns so at once, without waiting
    // on the database that those loads keep busy.
    const QString sidecar = sidecarPath(m_db.path());
    const bool fileHeld = m_file.acquire(sidecar, files::OfdLock::Kind::Exclusive);
    // A folder that takes no locks, or no file left to open, is no other
    // station refreshing: told as itself.
    if (!fileHeld && files::systemCauseOf(m_file.failure()) != files::SystemCause::None)
        throw db::DbError::ofSystemCause(m_file.failure(), sidecar);
    if (!fileHeld && QFileInfo::exists(sidecar))
        return false; // a live station is refreshing
    try {
        {
            // The one row, made when the table has none (False, as the schema check makes it).
            db::Transaction t(m_db);
            if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM REFRESHING")).toInt() == 0)
                m_db.insert(QStringLiteral("REFRESHING"), {"REFRESHING"}, {false});
            t.commit();
        }
        const QString first = QStringLiteral("(SELECT MIN(rowid) FROM REFRESHING)");
        const int changed = m_db.exec(QStringLiteral("UPDATE REFRESHING SET REFRESHING = ? WHERE rowid = %1 AND "
                                                     "(REFRESHING IS NULL OR REFRESHING = 0)")
                                          .arg(first),
                                      {true});
        // With the row True but nobody holding the file, its holder stopped
        // without setting it back: this station takes it over.
        m_held = changed == 1 || fileHeld;
    } catch (...) {
        m_file.release();
        throw;
    }
    if (!m_held)
        m_file.release();
    return m_held;
}

void RefreshLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_db.exec(QStringLiteral("UPDATE REFRESHING SET REFRESHING = ?"), {false});
    m_file.release();
}

} // namespace dk::dosimport
