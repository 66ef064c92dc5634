#pragma once

#include "platform/db/Database.h"

#include <memory>

namespace dk::shell {

// The database for one operation of a view or dialog: the program's shared
// connection when start-up opened one, else a connection of its own to the
// database file, closed when the object goes. Throws db::DbError when the
// file cannot be opened.
class DbAccess {
public:
    DbAccess();
    db::Database &operator*() { return *m_db; }
    db::Database *operator->() { return m_db; }

private:
    std::unique_ptr<db::Database> m_own;
    db::Database *m_db = nullptr;
};

} // namespace dk::shell
