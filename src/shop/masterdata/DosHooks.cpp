#include "DosHooks.h"

#include "database/ProgramState.h"
#include "shop/DosWriteContext.h"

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

namespace {

// Runs the hook on db's writers' context; an empty hook counts as done.
template <class Hook, class... Args>
Outcome callHook(const Hook &hook, db::Database &db, Args &&...args)
{
    return hook ? hook(shop::dosContext(db), std::forward<Args>(args)...) : Outcome::done();
}

// A column's text of a record's values.
QString columnText(const shop::Values &v, const char *column)
{
    return v.value(QString::fromLatin1(column));
}

OpnEntry opnEntry(const QString &deptId, const QString &deptName, const shop::Values &v, const shop::Values &stored)
{
    const QString percent = columnText(v, "PERCENT").trimmed().isEmpty() ? QStringLiteral("0") : columnText(v, "PERCENT");
    return {deptId, deptName, columnText(v, "OPN"), columnText(v, "DESC"), percent, columnText(v, "STD"),
            columnText(stored, "OPN")};
}

} // namespace

Outcome writeDeptToDos(db::Database &db, const shop::Values &typed, const shop::Values &stored, bool &adding)
{
    const DeptEntry e{columnText(typed, "DEPTID"),        columnText(typed, "DEPT"),
                      columnText(typed, "CostPerHour"),   columnText(typed, "PercentMarkup"),
                      columnText(typed, "HrsDay"),        columnText(stored, "DEPTID")};
    return callHook(dosHooks().writeDept, db, e, adding);
}

Outcome deleteDeptFromDos(db::Database &db, const shop::Values &stored)
{
    return callHook(dosHooks().deleteDept, db, columnText(stored, "DEPTID"), columnText(stored, "DEPT"));
}

Outcome writeEmplToDos(db::Database &db, const shop::Values &typed, const shop::Values &stored, bool &adding)
{
    const EmplEntry e{columnText(typed, "EMPLID"),    columnText(typed, "NAME"),  columnText(typed, "ADDRESS"),
                      columnText(typed, "CITY"),      columnText(typed, "STATE"), columnText(typed, "ZIP"),
                      columnText(typed, "PHONE"),     columnText(typed, "SSN"),   columnText(typed, "HRSPERDAY"),
                      columnText(stored, "EMPLID")};
    return callHook(dosHooks().writeEmpl, db, e, adding);
}

Outcome deleteEmplFromDos(db::Database &db, const shop::Values &stored)
{
    return callHook(dosHooks().deleteEmpl, db, columnText(stored, "EMPLID"));
}

Outcome writeProdToDos(db::Database &db, const shop::Values &typed, const shop::Values &stored, bool &adding)
{
    const ProdEntry e{columnText(typed, "PRODUCTID"), columnText(typed, "DESC"), columnText(stored, "PRODUCTID")};
    return callHook(dosHooks().writeProd, db, e, adding);
}

Outcome deleteProdFromDos(db::Database &db, const shop::Values &stored)
{
    return callHook(dosHooks().deleteProd, db, columnText(stored, "PRODUCTID"), columnText(stored, "DESC"));
}

Outcome writeOpnToDos(db::Database &db, const QString &deptId, const QString &deptName, const shop::Values &typed,
                      const shop::Values &stored)
{
    return callHook(dosHooks().writeOpn, db, opnEntry(deptId, deptName, typed, stored));
}

Outcome deleteOpnFromDos(db::Database &db, const QString &deptId, const QString &deptName, const shop::Values &stored)
{
    return callHook(dosHooks().deleteOpn, db, opnEntry(deptId, deptName, stored, stored));
}

} // namespace dk::masterdata
