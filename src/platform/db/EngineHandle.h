#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace dk::db {

// The engine's own handle behind a Qt connection (the SQLite driver's);
// null when the driver gives none.
inline sqlite3 *engineHandle(const QSqlDatabase &c)
{
    const QVariant h = c.driver() ? c.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

} // namespace dk::db
