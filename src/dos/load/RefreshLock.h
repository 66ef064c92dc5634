#pragma once

#include "platform/db/Database.h"
#include "platform/files/OfdLock.h"

namespace dk::dosimport {

// The cross-station refresh lock: the one row of REFRESHING, True while a
// station loads DOS data. The row is taken in one statement (False to True),
// so of two stations racing for it one gets it; only the holder sets it back.
// Beside the row the holder keeps a lock on a file next to the database for
// as long as it holds the row: a row left True by a station that stopped in
// the middle (its file lock went with its process) is taken over by the next
// station instead of blocking every refresh from then on.
class RefreshLock {
public:
    explicit RefreshLock(db::Database &db);
    ~RefreshLock();
    RefreshLock(const RefreshLock &) = delete;
    RefreshLock &operator=(const RefreshLock &) = delete;

    // True when this station now holds the lock; false when another one does.
    // A live station that holds it is found by its file alone, at once: the
    // database, which that station's loads keep busy, is not waited on.
    // Database errors are thrown, and so is a lock file that its folder
    // cannot lock or this process cannot open (DbError::ofSystemCause).
    bool take();
    bool held() const { return m_held; }
    // Sets the row False again, when this station holds it.
    void release();

    static QString sidecarPath(const QString &dbPath);

private:
    db::Database &m_db;
    files::LockFile m_file;
    bool m_held = false;
};

} // namespace dk::dosimport
