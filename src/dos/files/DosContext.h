#pragma once

#include <QString>

namespace dk::db { class Database; }

namespace dk::dos {

// What a DOS writer works with, handed in by its caller: the DOS data
// folder, whether the program keeps the DOS files in step (compatible mode:
// outside it every writer does nothing), and the caller's database
// connection. A writer that reads the database reads through that
// connection, so that inside the caller's save transaction it sees the rows
// being saved.
struct Context {
    QString folder;            // the DOS data folder
    bool compatible = false;
    db::Database *db = nullptr;

    // The same folder and mode on another connection.
    Context on(db::Database &connection) const
    {
        Context c = *this;
        c.db = &connection;
        return c;
    }
};

} // namespace dk::dos
