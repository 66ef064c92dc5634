/*
 * Holds the process-wide table of DOS write-back hooks and turns the master-data records' values
 * into the DOS library's entry types. Each write-back reads columns by name from the typed and
 * stored values, builds one entry, and calls the matching hook on the given context. An empty hook
 * counts as done. The operation write-backs first read the department's current name on the
 * context's connection and return stale when it is gone.
 */
#include "DosHooks.h"

#include "platform/db/Database.h"

#include <optional>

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
    // A function-local static: built from the defaults on first use, then shared by every caller
    // until setDosHooks replaces it.
    static DosHooks hooks = defaultDosHooks();
    return hooks;
}

void setDosHooks(const DosHooks &hooks)
{
    // Copies the whole table, so any hook left empty in hooks becomes empty here too and counts as
    // done.
    dosHooks() = hooks;
}

namespace {

// Runs the hook on the writers' context; an empty hook counts as done.
template <class Hook, class... Args>
Outcome callHook(const Hook &hook, const Context &dos, Args &&...args)
{
    // An empty std::function tests false, so a missing hook yields done without being called.
    return hook ? hook(dos, std::forward<Args>(args)...) : Outcome::done();
}

// A column's text of a record's values.
QString columnText(const shop::Values &v, const char *column)
{
    return v.value(QString::fromLatin1(column));
}

// Builds the operation entry from the typed values and takes only OPN from stored, the operation
// number before the edit.
OpnEntry opnEntry(const QString &deptId, const QString &deptName, const shop::Values &v, const shop::Values &stored)
{
    // A blank PERCENT is sent as "0". Any other text is sent as typed, untrimmed.
    const QString percent = columnText(v, "PERCENT").trimmed().isEmpty() ? QStringLiteral("0") : columnText(v, "PERCENT");
    return {deptId, deptName, columnText(v, "OPN"), columnText(v, "DESC"), percent, columnText(v, "STD"),
            columnText(stored, "OPN")};
}

// The department's name as the database holds it now.
std::optional<QString> deptNameNow(const Context &dos, const QString &deptId)
{
    // When several DEPTS rows carry the id, the name of the earliest added one is used.
    const auto row = dos.db->first(QStringLiteral("SELECT DEPT FROM DEPTS WHERE DEPTID = ? ORDER BY rowid LIMIT 1"), {deptId});
    if (!row)
        return std::nullopt;
    return row->text(QStringLiteral("DEPT"));
}

Outcome goneDept(const QString &deptId)
{
    // The result is stale rather than refused or failed, so the caller can tell a department
    // removed by another station from a bad value.
    return Outcome::stale(QStringLiteral("Another station removed department %1 after it was shown, so the change to its "
                                         "operations was not saved.")
                              .arg(deptId));
}

} // namespace

Outcome writeDeptToDos(const Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding)
{
    // The typed values supply the new record. The stored DEPTID and DEPT supply the key the DOS
    // record had before the edit.
    const DeptEntry e{columnText(typed, "DEPTID"),        columnText(typed, "DEPT"),
                      columnText(typed, "CostPerHour"),   columnText(typed, "PercentMarkup"),
                      columnText(typed, "HrsDay"),        columnText(stored, "DEPTID"),
                      columnText(stored, "DEPT")};
    // adding is passed through by reference, and the hook may clear it when the DOS file already
    // held the key.
    return callHook(dosHooks().writeDept, dos, e, adding);
}

Outcome deleteDeptFromDos(const Context &dos, const shop::Values &stored)
{
    // A delete needs only the stored id and name.
    return callHook(dosHooks().deleteDept, dos, columnText(stored, "DEPTID"), columnText(stored, "DEPT"));
}

Outcome writeEmplToDos(const Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding)
{
    const EmplEntry e{columnText(typed, "EMPLID"),    columnText(typed, "NAME"),  columnText(typed, "ADDRESS"),
                      columnText(typed, "CITY"),      columnText(typed, "STATE"), columnText(typed, "ZIP"),
                      columnText(typed, "PHONE"),     columnText(typed, "SSN"),   columnText(typed, "HRSPERDAY"),
                      columnText(stored, "EMPLID")};
    return callHook(dosHooks().writeEmpl, dos, e, adding);
}

Outcome deleteEmplFromDos(const Context &dos, const shop::Values &stored)
{
    return callHook(dosHooks().deleteEmpl, dos, columnText(stored, "EMPLID"));
}

Outcome writeProdToDos(const Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding)
{
    const ProdEntry e{columnText(typed, "PRODUCTID"), columnText(typed, "DESC"), columnText(stored, "PRODUCTID")};
    return callHook(dosHooks().writeProd, dos, e, adding);
}

Outcome deleteProdFromDos(const Context &dos, const shop::Values &stored)
{
    return callHook(dosHooks().deleteProd, dos, columnText(stored, "PRODUCTID"), columnText(stored, "DESC"));
}

Outcome departmentStillOnFile(db::Database &db, const QString &deptId)
{
    // Builds a context with only this connection set, just to reach deptNameNow; no DOS file is
    // touched.
    return deptNameNow(Context{{}, false, &db}, deptId) ? Outcome::done() : goneDept(deptId);
}

Outcome writeOpnToDos(const Context &dos, const QString &deptId, const shop::Values &typed, const shop::Values &stored)
{
    // The name is read on the save's connection, so a department removed meanwhile is seen before
    // any file is written.
    const std::optional<QString> name = deptNameNow(dos, deptId);
    if (!name)
        return goneDept(deptId);
    return callHook(dosHooks().writeOpn, dos, opnEntry(deptId, *name, typed, stored));
}

Outcome deleteOpnFromDos(const Context &dos, const QString &deptId, const shop::Values &stored)
{
    const std::optional<QString> name = deptNameNow(dos, deptId);
    if (!name)
        return goneDept(deptId);
    // stored is passed as both typed and stored values, so the entry describes the operation as it
    // was stored.
    return callHook(dosHooks().deleteOpn, dos, opnEntry(deptId, *name, stored, stored));
}

} // namespace dk::masterdata
