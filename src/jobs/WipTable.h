#pragma once

#include "platform/Outcome.h"
#include "platform/db/TableDef.h"

#include <QString>

namespace dk::db { class Database; }

namespace dk::jobs {

// WIPDAT: one work-in-process row per job with a stock item, copied from the
// jobs when the table is made. Nothing keeps it in step afterwards.
db::TableDef wipLayout();

// Makes sure WIPDAT exists before the job-entry view is shown: when it is
// missing it is created and filled from the jobs in one BEGIN IMMEDIATE
// transaction, so a failed fill leaves no empty table behind, and a second
// station that finds it missing at the same time waits and then finds it made.
Outcome CheckWIP(db::Database &db);
Outcome CheckWIP(const QString &dbFile = QString());

} // namespace dk::jobs
