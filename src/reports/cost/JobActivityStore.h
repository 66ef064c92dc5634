#pragma once

#include <QString>
#include <QStringList>

namespace dk::db { class Database; }

namespace dk::cost {

// What the job activity view reads: the job numbers, one job's header and
// its lines, and the statement of the report's query over every line.
class JobActivityStore {
public:
    static QStringList jobNumbers(db::Database &db);

    // One job's header: client, description, stock ("id - description", " - "
    // when the stock number is no stock item), dates, quantity, estimate.
    // The job is the statement's one bound value.
    static QString headerSql();
    // One job's lines of JOB in date, start and pair order; the job is bound.
    static QString linesSql();
    // Every line of every job: JOB, EMPLID, DATE, START and STOP ("hh:mm"),
    // ELAPSED, CODE. The report's query "JobActivity".
    static QString activitySql();
};

} // namespace dk::cost
