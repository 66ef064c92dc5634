#pragma once

#include <QDate>

namespace dk::db { class Database; }

namespace dk::test {

// The two finished jobs of the sample shop (1001 and 1002) with the work and
// paper they took, booked as the time card books them: labour lines with
// their transactions, and material pairs with theirs. Job 1001 uses the same
// 900 sheets twice.
void bookFinishedJobs(db::Database &db, const QDate &today);

} // namespace dk::test
