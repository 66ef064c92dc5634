/*
 * Adapters that hand program-wide state to the shop record stores as callbacks, so the shared
 * database and the DOS context are fetched at each use, never held.
 */
#include "ProgramStores.h"

#include "shop/DosWriteContext.h"

#include "database/ProgramState.h"

namespace dk::viewkit {

shop::RecordSource::Connection sharedConnection()
{
    return [](const std::function<void(db::Database &)> &read) { read(sharedDatabase()); };
}

void followProgramDos(shop::RecordEditor &editor)
{
    editor.writeBackContext = [] { return shop::dosContext(); };
}

} // namespace dk::viewkit
