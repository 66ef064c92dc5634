/*
 * Keeps one process-wide set of DOS write-back hooks, filled with the DOS library's writers until
 * a caller replaces the whole set, and reports whether compatible mode is on.
 */
#include "DosHooks.h"

#include "database/ProgramState.h"

namespace dk::masterdata {

DosHooks defaultDosHooks()
{
    DosHooks h;
    h.writeDept = dos::writeDOSDept;
    h.deleteDept = dos::deleteDOSDept;
    h.writeOpn = dos::writeDOSOpn;
    h.deleteOpn = dos::deleteDOSOpn;
    h.writeEmpl = dos::writeDOSEmpl;
    h.deleteEmpl = dos::deleteDOSEmpl;
    h.writeProd = dos::writeDOSProd;
    h.deleteProd = dos::deleteDOSProd;
    h.writeConcur = dos::writeDOSConcur;
    return h;
}

DosHooks &dosHooks()
{
    // A function-local static is built on the first call, and every later call returns the same
    // object that setDosHooks overwrites.
    static DosHooks hooks = defaultDosHooks();
    return hooks;
}

void setDosHooks(const DosHooks &hooks)
{
    dosHooks() = hooks;
}

bool dosActive()
{
    return state().mode == 1;
}

} // namespace dk::masterdata
