#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QVariantList>

namespace dk::viewkit {

// The rows a maintenance view shows, in key order, and which one is current.
// The statement selects the table's rowid as RID, which serves as the
// bookmark of a row.
class RecordSource {
public:
    void setSource(const QString &sql, const QVariantList &params = {});
    // No statement: no rows (an operations view with no department, say).
    void clearSource();
    bool hasSource() const { return !m_sql.isEmpty(); }

    // Reads the rows again; the current row stays when it still exists,
    // otherwise the first row becomes current.
    void requery(db::Database &db);
    void clearRows();

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int index() const { return m_index; }
    bool hasCurrent() const { return m_index >= 0 && m_index < m_rows.size(); }
    const db::Row &current() const { return m_rows.at(m_index); }
    const db::Row &row(int i) const { return m_rows.at(i); }
    qint64 currentRid() const;
    int indexOfRid(qint64 rid) const;

    void setIndex(int i);   // clamped to the rows; -1 when there are none
    bool moveToRid(qint64 rid);

private:
    QString m_sql;
    QVariantList m_params;
    db::Rows m_rows;
    int m_index = -1;
};

} // namespace dk::viewkit
