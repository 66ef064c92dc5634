/*
 * Holds a statement and its parameters, the rows it last returned and a current index. requery
 * reads the rows again and keeps the current row by its RID. setSource alone reads nothing.
 */
#include "RecordSource.h"

namespace dk::viewkit {

void RecordSource::setSource(const QString &sql, const QVariantList &params)
{
    m_sql = sql;
    m_params = params;
}

void RecordSource::clearSource()
{
    m_sql.clear();
    m_params.clear();
    clearRows();
}

void RecordSource::clearRows()
{
    m_rows.clear();
    m_index = -1;
}

void RecordSource::requery(db::Database &db)
{
    // Taken before the rows are replaced. It is -1 when nothing was current, which indexOfRid
    // never matches, so the first row becomes current, or -1 when there are no rows.
    const qint64 keep = currentRid();
    m_rows = m_sql.isEmpty() ? db::Rows{} : db.query(m_sql, m_params);
    m_index = -1;
    if (!moveToRid(keep))
        setIndex(0);
}

qint64 RecordSource::currentRid() const
{
    return hasCurrent() ? current().integer(QStringLiteral("RID")) : -1;
}

int RecordSource::indexOfRid(qint64 rid) const
{
    if (rid < 0)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].integer(QStringLiteral("RID")) == rid)
            return i;
    return -1;
}

void RecordSource::setIndex(int i)
{
    m_index = m_rows.isEmpty() ? -1 : qBound(0, i, int(m_rows.size()) - 1);
}

bool RecordSource::moveToRid(qint64 rid)
{
    const int i = indexOfRid(rid);
    if (i < 0)
        return false;
    m_index = i;
    return true;
}

} // namespace dk::viewkit
