#include "JobLogRows.h"
#include "RecordRows.h"

#include "platform/db/Values.h"

namespace dk::dosimport {

namespace {
constexpr char kSeparator = '\x1f';
constexpr char kNull = '\x01';

QString selectJobLog()
{
    return QStringLiteral("SELECT %1 FROM JOBLOG").arg(sqlList(jobLogColumns(), QString()));
}
} // namespace

JobLogRow JobLogRow::of(const QVariantList &values)
{
    JobLogRow r;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (jobLogNumberColumn(i)) {
            r.numbers << (v.isNull() ? 0.0 : db::toStorage(v).toDouble());
            if (v.isNull())
                r.texts += kNull;
            continue;
        }
        if (v.isNull())
            r.texts += kNull;
        else
            r.texts += db::toStorage(v).toString().toUtf8();
        r.texts += kSeparator;
    }
    return r;
}

JobLogRow JobLogRow::of(const db::ScanRow &row)
{
    JobLogRow r;
    for (int i = 0; i < row.size(); ++i) {
        if (jobLogNumberColumn(i)) {
            r.numbers << row.number(i);
            if (row.isNull(i))
                r.texts += kNull;
            continue;
        }
        if (row.isNull(i))
            r.texts += kNull;
        else
            r.texts += row.text(i);
        r.texts += kSeparator;
    }
    return r;
}

JobLogRows::JobLogRows(db::Database &db, bool update, bool add, bool readAll)
    : m_db(db), m_update(update), m_add(add),
      // DESCRIPTION follows the two description lines when they change.
      m_description(db.hasField(QStringLiteral("JOBLOG"), QStringLiteral("DESCRIPTION"))),
      m_rows(db, QStringLiteral("JOBLOG"), QStringLiteral("JOB"), jobLogColumns(), update, false,
             m_description ? QStringLiteral("DESCRIPTION = CASE WHEN COALESCE(\"DESC\", '') = ? AND COALESCE(DESC2, '') = ? "
                                            "THEN DESCRIPTION ELSE ? END")
                           : QString()),
      m_adds(db, QStringLiteral("JOBLOG"), QStringLiteral("JOB"),
             m_description ? jobLogColumns() + QStringList{QStringLiteral("DESCRIPTION")} : jobLogColumns(), false, add)
{
    if (!update || !readAll)
        return;
    m_stored.emplace();
    db.scan(selectJobLog(), {}, [&](const db::ScanRow &row) {
        m_stored->insert(row.text(0).toByteArray(), JobLogRow::of(row));
        return true;
    });
}

bool JobLogRows::storedAlready(const QVariantList &v)
{
    const QByteArray job = v[0].toString().toUtf8();
    if (m_stored) {
        const auto it = m_stored->constFind(job);
        return it != m_stored->constEnd() && it.value() == JobLogRow::of(v);
    }
    std::optional<JobLogRow> stored;
    m_db.scan(selectJobLog() + QStringLiteral(" WHERE JOB = ?"), {v[0]}, [&](const db::ScanRow &row) {
        stored = JobLogRow::of(row);
        return true;
    });
    return stored && *stored == JobLogRow::of(v);
}

void JobLogRows::put(const QByteArray &record)
{
    const auto v = jobLogValues(record);
    if (!v)
        return;
    if (m_update && storedAlready(*v))
        return; // unchanged
    const QString desc = (*v)[11].toString();
    const QString desc2 = (*v)[12].toString();
    const QString joined = joinedDescription(desc, desc2);
    const bool updated = m_update && m_rows.tryUpdate(*v, m_description ? QVariantList{desc, desc2, joined} : QVariantList{});
    if (!updated && m_add) {
        QVariantList values = *v;
        if (m_description)
            values << joined;
        m_adds.insert(values);
    }
}

} // namespace dk::dosimport
