#pragma once

#include "platform/db/Database.h"

namespace dk {

// Gives an older file the indexes the reports' queries need and the tables'
// layouts now name: JOBLOG "STATUS" and JOB "JobCost" (job, pair order, code
// and elapsed time, which covers the cost figures). Indexes already there are
// left alone; a table that is missing is skipped. False when an index could
// not be made.
bool createReportIndexes(db::Database &db);

} // namespace dk
