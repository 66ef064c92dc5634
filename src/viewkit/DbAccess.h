#pragma once

#include "platform/db/Database.h"

#include <memory>

namespace dk::viewkit {

// The database for one operation of a view or dialog: the program's shared
// connection when start-up opened one on that file (and it is not inside a
// transaction), else a connection of its own, closed when the object goes.
// The file is the program's database unless another is named. Throws
// db::DbError when the file cannot be opened.
class DbAccess {
public:
    explicit DbAccess(const QString &file = QString());
    db::Database &operator*() { return *m_db; }
    db::Database *operator->() { return m_db; }

private:
    std::unique_ptr<db::Database> m_own;
    db::Database *m_db = nullptr;
};

} // namespace dk::viewkit
