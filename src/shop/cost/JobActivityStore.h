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
    // The entries of every job, the report's query "JobActivity": JOB,
    // EMPLID, DATE, START ("hh:mm") and ORDERBY, then for a labour line its
    // STOP ("hh:mm"), ELAPSED and operation CODE, and for a material booking
    // (its two lines taken as one entry) its STOCK and QTY.
    static QString activitySql();
};

} // namespace dk::cost
