/*
 * Compares job log records with JOBLOG rows and writes only the records that differ. Each record's
 * values and each stored row are reduced to the same JobLogRow form so that == can tell whether
 * anything changed. The stored rows are read all at once in the constructor, or looked up one job
 * at a time by stored(). Rows this load has put are remembered under the same key, so a job that
 * comes again sees its own earlier write even before the kept writes have run.
 */
#include "JobLogRows.h"
#include "LoadSupport.h"
#include "LoadWrites.h"
#include "RecordRows.h"

#include "platform/db/RowInserter.h"
#include "platform/db/Values.h"

namespace dk::dosimport {

namespace {
// Ends each text column in JobLogRow::texts, so that the values of neighbouring columns cannot run
// together and compare equal.
constexpr char kSeparator = '\x1f';
// Stands in the texts for a Null value, of text and number columns alike.
constexpr char kNull = '\x01';

QString selectJobLog()
{
    return QStringLiteral("SELECT %1 FROM JOBLOG").arg(sqlList(jobLogColumns(), QString()));
}

// DESCRIPTION follows the two description lines when they change.
QString updateSql(bool description)
{
    // Column 0 (JOB) is left out of SET because it is the key in the WHERE clause. The parameters
    // are the other columns, then, when description is set, DESC, DESC2 and the joined text, then
    // the job.
    QString set = sqlList(jobLogColumns().mid(1), QStringLiteral(" = ?"));
    if (description)
        set += QStringLiteral(", DESCRIPTION = CASE WHEN COALESCE(\"DESC\", '') = ? AND COALESCE(DESC2, '') = ? THEN DESCRIPTION ELSE ? END");
    return QStringLiteral("UPDATE JOBLOG SET %1 WHERE JOB = ?").arg(set);
}
} // namespace

// Must build exactly what the ScanRow overload builds for the same row; otherwise an unchanged
// record would look changed and be written again.
JobLogRow JobLogRow::of(const QVariantList &values)
{
    JobLogRow r;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (jobLogNumberColumn(i)) {
            r.numbers << db::readDouble(db::toStorage(v));
            // A number column adds only a Null mark, with no separator, since its value is kept in
            // numbers.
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

JobLogRows::JobLogRows(db::Database &db, LoadWrites &writes, bool update, bool add, bool readAll)
    : m_db(db), m_writes(writes), m_update(update), m_add(add),
      m_description(db.hasField(QStringLiteral("JOBLOG"), QStringLiteral("DESCRIPTION"))),
      m_updateSql(writes.statement(updateSql(m_description))),
      m_insertSql(writes.statement(db::insertSql(QStringLiteral("JOBLOG"), m_description ? jobLogColumns() + QStringList{QStringLiteral("DESCRIPTION")}
                                                                                         : jobLogColumns())))
{
    // Without update, put never looks up rows. Without readAll, rows are looked up job by job.
    if (!update || !readAll)
        return;
    m_stored.emplace();
    db.scan(selectJobLog(), {}, [&](const db::ScanRow &row) {
        // Keyed by the text of column 0, which is the same key that put derives from the record's
        // job value.
        m_stored->insert(row.text(0).toByteArray(), JobLogRow::of(row));
        return true;
    });
}

std::optional<JobLogRow> JobLogRows::stored(const QVariant &job)
{
    const QByteArray key = job.toString().toUtf8();
    // What this load put, or the rows read at once, stand in the same hash.
    const QHash<QByteArray, JobLogRow> &known = m_stored ? *m_stored : m_put;
    if (const auto it = known.constFind(key); it != known.constEnd())
        return it.value();
    // When every row was read up front, a job not in the hash has no row, so the database is not
    // queried.
    if (m_stored)
        return std::nullopt;
    std::optional<JobLogRow> row;
    m_db.scan(selectJobLog() + QStringLiteral(" WHERE JOB = ?"), {job}, [&](const db::ScanRow &r) {
        row = JobLogRow::of(r);
        return true;
    });
    return row;
}

void JobLogRows::put(const QByteArray &record, const RecordAt &at)
{
    const auto v = jobLogValues(record, at);
    if (!v)
        return;
    const JobLogRow row = JobLogRow::of(*v);
    const std::optional<JobLogRow> before = m_update ? stored(v->at(0)) : std::nullopt;
    if (before && *before == row)
        return; // unchanged
    // The values at 11 and 12 are the two description lines. They go to the CASE in updateSql, and
    // their joined form goes into DESCRIPTION.
    const QString desc = v->at(11).toString();
    const QString desc2 = v->at(12).toString();
    const QString joined = joinedDescription(desc, desc2);
    // With update off, before is always empty, so every valid record takes the add branch when add
    // is set.
    if (before) {
        QVariantList values = v->mid(1);
        if (m_description)
            values << desc << desc2 << joined;
        m_writes.exec(m_updateSql, values << v->at(0));
    } else if (m_add) {
        QVariantList values = *v;
        if (m_description)
            values << joined;
        m_writes.exec(m_insertSql, values);
    } else {
        return;
    }
    (m_stored ? *m_stored : m_put).insert(v->at(0).toString().toUtf8(), row);
}

} // namespace dk::dosimport
