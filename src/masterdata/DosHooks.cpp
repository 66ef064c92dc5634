#include "DosHooks.h"

#include "database/ProgramState.h"

namespace dk::masterdata {

DosHooks defaultDosHooks()
{
    // Stand-alone build of the views: no DOS write-back is linked in yet, so
    // every hook reports done.
    return DosHooks{};
}

DosHooks &dosHooks()
{
    static DosHooks hooks = defaultDosHooks();
    return hooks;
}

void setDosHooks(const DosHooks &hooks)
{
    dosHooks() = hooks;
}

bool dosActive()
{
    return state().gMode == 1;
}

} // namespace dk::masterdata
