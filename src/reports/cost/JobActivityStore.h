#pragma once

#include <QString>

namespace dk::cost {

// What the job activity view reads besides the job list and header (which
// JobCostStore gives): one job's lines, and the statement of the report's
// query over every line.
class JobActivityStore {
public:
    // One job's lines of JOB in date, start and pair order; the job is bound.
    static QString linesSql();
    // Every line of every job: JOB, EMPLID, DATE, START and STOP ("hh:mm"),
    // ELAPSED, CODE. The report's query "JobActivity".
    static QString activitySql();
};

} // namespace dk::cost
