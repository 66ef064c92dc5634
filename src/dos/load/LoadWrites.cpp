/*
 * Hands out one number per distinct SQL text and prepares each statement only when it first runs.
 * Writes either run at once or wait in a queue with their values; apply() replays the queue in
 * order, and discard() drops it.
 */
#include "LoadWrites.h"

#include <utility>

namespace dk::dosimport {

LoadWrites::LoadWrites(db::Database &db) : m_db(db) {}

LoadWrites::~LoadWrites() = default;

void LoadWrites::keep()
{
    m_keeping = true;
}

int LoadWrites::statement(const QString &sql)
{
    const auto it = m_index.constFind(sql);
    if (it != m_index.constEnd())
        return it.value();
    const int index = int(m_sql.size());
    m_sql << sql;
    m_prepared.emplace_back();
    m_index.insert(sql, index);
    return index;
}

db::Statement &LoadWrites::prepared(int index)
{
    auto &s = m_prepared[index];
    if (!s)
        s = std::make_unique<db::Statement>(m_db.prepare(m_sql[index]));
    return *s;
}

void LoadWrites::exec(int statement, const QVariantList &values)
{
    if (m_keeping)
        m_kept.emplace_back(statement, values);
    else
        prepared(statement).exec(values);
}

void LoadWrites::apply()
{
    // The queue is taken out and keeping is switched off before anything runs, so a statement that
    // throws partway still leaves nothing kept.
    const auto kept = std::exchange(m_kept, {});
    m_keeping = false;
    for (const auto &[index, values] : kept)
        prepared(index).exec(values);
}

void LoadWrites::discard()
{
    m_kept.clear();
    m_keeping = false;
}

} // namespace dk::dosimport
