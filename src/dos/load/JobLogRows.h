#pragma once

#include "RecordChecks.h"

#include "platform/db/Database.h"

#include <QByteArray>
#include <QHash>
#include <QVarLengthArray>
#include <optional>

namespace dk::dosimport {

class LoadWrites;

// A JOBLOG row as it is compared with a job log record: the texts the
// database holds (a Null marked, of a number column too), and the numbers.
struct JobLogRow {
    QByteArray texts;
    QVarLengthArray<double, 3> numbers;
    bool operator==(const JobLogRow &o) const { return texts == o.texts && numbers == o.numbers; }

    static JobLogRow of(const QVariantList &values); // a record's values (jobLogValues)
    static JobLogRow of(const db::ScanRow &row);     // the jobLogColumns() of a row
};

// JOBLOG brought in step with job log records, one at a time: a job whose
// row holds the record's values already is left alone, a row that differs
// is brought up to date (update) and a missing one added (add). What the
// rows hold is read once for every job (readAll), or looked up job by job
// when only a few records are put. The writes go through writes, and what
// they put is remembered, so that a job standing twice in the job log is
// added once and then brought up to date, also while the writes are kept.
class JobLogRows {
public:
    JobLogRows(db::Database &db, LoadWrites &writes, bool update, bool add, bool readAll);
    // Record `at` of the register (refused when not what its layout says).
    void put(const QByteArray &record, const RecordAt &at);

private:
    // The row of the job as the database holds it, after what this load put.
    std::optional<JobLogRow> stored(const QVariant &job);

    db::Database &m_db;
    LoadWrites &m_writes;
    bool m_update;
    bool m_add;
    bool m_description;
    int m_updateSql;
    int m_insertSql;
    // By job number: the rows, when read at once, with what this load put.
    std::optional<QHash<QByteArray, JobLogRow>> m_stored;
    QHash<QByteArray, JobLogRow> m_put; // what this load put, when the rows are looked up job by job
};

} // namespace dk::dosimport
