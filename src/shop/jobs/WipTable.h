#pragma once

#include "platform/Outcome.h"
#include "platform/db/TableDef.h"

#include <QString>

namespace dk::db { class Database; }

namespace dk::jobs {

// WIPDAT: one work-in-process row per job with a stock item, copied from the
// jobs when the table is made. Nothing keeps it in step afterwards.
db::TableDef wipLayout();

// The steps of checkWIP, so that a failure says which one failed.
enum class WipStep {
    Checking, // opening the database and looking for the table
    Creating, // making the table
    Filling,  // copying the jobs into it
};
// How the job-entry view names a failed step: " while checking for WIP
// table.", " while creating WIP table.", " while populating WIP table."
QString wipStepText(WipStep step);

// Makes sure WIPDAT exists before the job-entry view is shown: when it is
// missing it is created and filled from the jobs in one BEGIN IMMEDIATE
// transaction, so a failed fill leaves no empty table behind, and a second
// station that finds it missing at the same time waits and then finds it made.
// After a failure, failedAt (when given) holds the step that failed.
Outcome checkWIP(db::Database &db, WipStep *failedAt = nullptr);

} // namespace dk::jobs
