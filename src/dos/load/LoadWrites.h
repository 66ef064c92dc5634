#pragma once

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <utility>
#include <vector>

namespace dk::dosimport {

// The writes a load makes, in order. By default each runs at once on the
// database. Kept (keep()), they wait until apply() runs them all: a load can
// then find out what to write, reading the files and the rows, before it
// takes the database's write lock, and hold that lock only while it writes.
// A load whose writes are kept must not read back what it wrote.
class LoadWrites {
public:
    explicit LoadWrites(db::Database &db);
    ~LoadWrites();
    LoadWrites(const LoadWrites &) = delete;
    LoadWrites &operator=(const LoadWrites &) = delete;

    // From now on writes are kept, until apply() or discard().
    void keep();
    bool keeping() const { return m_keeping; }
    qsizetype kept() const { return qsizetype(m_kept.size()); }

    // A statement's number, for exec: the same text has the same number,
    // and is prepared once.
    int statement(const QString &sql);
    // Runs (or keeps) that statement with its bound values.
    void exec(int statement, const QVariantList &values);
    void exec(const QString &sql, const QVariantList &values) { exec(statement(sql), values); }
    // Runs the kept writes in order, inside the caller's transaction, and
    // then runs writes at once again.
    void apply();
    // Drops the kept writes, and runs writes at once again.
    void discard();

private:
    db::Statement &prepared(int index);

    db::Database &m_db;
    bool m_keeping = false;
    QStringList m_sql;                                 // by index
    QHash<QString, int> m_index;                       // sql -> index
    std::vector<std::unique_ptr<db::Statement>> m_prepared; // by index, prepared on first run
    std::vector<std::pair<int, QVariantList>> m_kept;
};

} // namespace dk::dosimport
