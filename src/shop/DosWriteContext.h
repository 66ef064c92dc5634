#pragma once

#include "dos/files/DosContext.h"

namespace dk::shop {

// The DOS writers' context as the program runs now: the DOS folder and the
// mode from the program state, on the caller's connection (the one whose
// transaction the write-back runs inside).
dos::Context dosContext(db::Database &db);
// The same without a connection, for a store that works on its own
// (dos::Context::on).
dos::Context dosContext();

} // namespace dk::shop
