#include "DosHooks.h"

#include "database/ProgramState.h"

namespace dk::masterdata {

DosHooks defaultDosHooks()
{
    DosHooks h;
    h.writeDept = dos::WriteDOSDept;
    h.deleteDept = dos::DeleteDOSDept;
    h.writeOpn = dos::WriteDOSOpn;
    h.deleteOpn = dos::DeleteDOSOpn;
    h.writeEmpl = dos::WriteDOSEmpl;
    h.deleteEmpl = dos::DeleteDOSEmpl;
    h.writeProd = dos::WriteDOSProd;
    h.deleteProd = dos::DeleteDOSProd;
    h.writeConcur = dos::WriteDOSConcur;
    return h;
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
