#pragma once

#include "database/JobNumbers.h"
#include "platform/Outcome.h"

#include <QString>

namespace dk::db { class Database; }

namespace dk::jobs {

// "00099998" and breakJob, the break job (the fifth break code written as a
// job number, as the program state gives it).
bool isReservedJobNumber(const QString &job, const QString &breakJob);

// Hands out the next job number: the counter in MAXJOB plus one, skipping the
// reserved numbers and numbers already used in JOBLOG or JOBARCH. When the
// counter holds a reserved number the count goes on from the highest job on
// file. Read and write happen in one BEGIN IMMEDIATE transaction, so
// stations drawing at once never get the same number. Every draw uses its
// number up, whether or not a job is saved under it. breakJob: the break
// job, which is never handed out.
Outcome nextJobNo(db::Database &db, const QString &breakJob, QString *job);

} // namespace dk::jobs
