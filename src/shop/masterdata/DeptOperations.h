#pragma once

#include "platform/Outcome.h"

#include <QString>

namespace dk::db { class Database; }

namespace dk::masterdata {

// A department's operations belong to it. While it has any in OPN it is
// neither deleted nor given another id: either would leave them, with
// their standards, to the next department of its number. Each runs inside
// the caller's transaction, on the department's row as it stands there;
// a refusal names the operations and what to do, and nothing is written.
// Throws db::DbError.

// The delete of the department of row rid: its row, and the standards
// (DEPTSTD) its operations left when they were deleted, which no other
// department is to take.
Outcome deleteDepartment(db::Database &db, qint64 rid);
// An edit of the department of row rid that gives it the id newId.
Outcome checkDepartmentId(db::Database &db, qint64 rid, const QString &newId);

} // namespace dk::masterdata
