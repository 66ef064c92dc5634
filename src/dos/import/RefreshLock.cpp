#include "RefreshLock.h"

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
    {
        // The one row, made when the table has none (False, as the schema check makes it).
        db::Transaction t(m_db);
        if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM REFRESHING")).toInt() == 0)
            m_db.insert(QStringLiteral("REFRESHING"), {"REFRESHING"}, {false});
        t.commit();
    }
    const QString sidecar = sidecarPath(m_db.path());
    const bool fileHeld = m_file.acquire(sidecar, files::OfdLock::Kind::Exclusive);
    if (!fileHeld && QFileInfo::exists(sidecar))
        return false; // a live station is refreshing
    const QString first = QStringLiteral("(SELECT MIN(rowid) FROM REFRESHING)");
    const int changed = m_db.exec(QStringLiteral("UPDATE REFRESHING SET REFRESHING = ? WHERE rowid = %1 AND "
                                                 "(REFRESHING IS NULL OR REFRESHING = 0)")
                                      .arg(first),
                                  {true});
    if (changed == 1) {
        m_held = true;
        return true;
    }
    if (fileHeld) {
        // The row is True but nobody holds the file: its holder stopped
        // without setting it back. This station takes it over.
        m_held = true;
        return true;
    }
    return false;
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
