#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariantList>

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

// The engine's last error on a handle, as the program's error.
DbError engineError(sqlite3 *s);
// Binds values to a statement of the engine's, each as the engine keeps it
// (after toStorage): whole numbers, reals, blobs, Null, and the rest as text.
void bindValues(sqlite3 *s, sqlite3_stmt *st, const QVariantList &params);

} // namespace dk::db
