/*
 * Builds the DOS writers' context from the program state, with or without a database connection.
 */
#include "DosWriteContext.h"

#include "database/ProgramState.h"

namespace dk::shop {

dos::Context dosContext()
{
    const ProgramState &s = state();
    return {s.dosDir, s.compatible(), nullptr};
}

dos::Context dosContext(db::Database &db)
{
    return dosContext().on(db);
}

} // namespace dk::shop
