#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace dk::db {

class Database;

// A statement the engine runs itself, for the many rows of a large write (a
// repair's copy of the rows it reads from a file's pages): each value is
// bound as the engine keeps it (a whole number, a real, a text, a blob,
// Null), without the way round the Qt driver that Statement takes. Prepared
// once; each exec runs it again.
class EngineStatement {
public:
    EngineStatement(Database &db, const QString &sql);
    ~EngineStatement();
    EngineStatement(EngineStatement &&other) noexcept;
    EngineStatement(const EngineStatement &) = delete;
    EngineStatement &operator=(const EngineStatement &) = delete;
    EngineStatement &operator=(EngineStatement &&) = delete;

    // Runs it with these values; the rows it changed. Throws DbError.
    int exec(const QVariantList &params);

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace dk::db
