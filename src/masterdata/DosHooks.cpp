#include "DosHooks.h"

#include "database/ProgramState.h"

namespace dk::masterdata {

DosHooks defaultDosHooks()
{
    DosHooks h;
    h.writeDept = [](const DeptEntry &e, bool &adding) { return dos::WriteDOSDept(e, adding); };
    h.deleteDept = [](const QString &id, const QString &name) { return dos::DeleteDOSDept(id, name); };
    h.writeOpn = [](const OpnEntry &e) { return dos::WriteDOSOpn(e); };
    h.deleteOpn = [](const OpnEntry &e) { return dos::DeleteDOSOpn(e); };
    h.writeEmpl = [](const EmplEntry &e, bool &adding) { return dos::WriteDOSEmpl(e, adding); };
    h.deleteEmpl = [](const QString &id) { return dos::DeleteDOSEmpl(id); };
    h.writeProd = [](const ProdEntry &e, bool &adding) { return dos::WriteDOSProd(e, adding); };
    h.deleteProd = [](const QString &id, const QString &desc) { return dos::DeleteDOSProd(id, desc); };
    h.writeConcur = [] { return dos::WriteDOSConcur(); };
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
