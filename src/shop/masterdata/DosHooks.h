#pragma once

#include "dos/files/DosFiles.h"
#include "shop/RecordEditor.h"

#include <QString>
#include <functional>

namespace dk::masterdata {

// What the master-data records hand the DOS write-back in compatible mode:
// the values as the user entered them and the key of the row as it was
// stored before the edit (the entry types of the DOS library), with the
// writers' context (the DOS folder, the mode and the connection inside the
// save's transaction). Every hook returns an outcome: done, refused (a
// value the DOS files cannot keep whole) or failed; the save then rolls the
// database row back to what it was.
using DeptEntry = dos::DeptEntry;
using OpnEntry = dos::OpnEntry;
using EmplEntry = dos::EmplEntry;
using ProdEntry = dos::ProdEntry;

// One hook per write-back. A write hook may clear adding: the DOS file held
// the new key already and its record was rewritten in place.
using Context = dos::Context;
struct DosHooks {
    std::function<dk::Outcome(const Context &, const DeptEntry &, bool &adding)> writeDept;
    std::function<dk::Outcome(const Context &, const QString &storedId, const QString &storedName)> deleteDept;
    std::function<dk::Outcome(const Context &, const OpnEntry &)> writeOpn;
    std::function<dk::Outcome(const Context &, const OpnEntry &)> deleteOpn;
    std::function<dk::Outcome(const Context &, const EmplEntry &, bool &adding)> writeEmpl;
    std::function<dk::Outcome(const Context &, const QString &storedId)> deleteEmpl;
    std::function<dk::Outcome(const Context &, const ProdEntry &, bool &adding)> writeProd;
    std::function<dk::Outcome(const Context &, const QString &storedId, const QString &storedDesc)> deleteProd;
    // Rewrites the DOS break-code file from CONCUR.
    std::function<dk::Outcome(const Context &)> writeConcur;
};

// The hooks the write-backs below call. The defaults are the DOS library's
// writers (writeDOSDept, deleteDOSDept, ...); tests install their own. A
// hook left empty counts as done.
DosHooks &dosHooks();
void setDosHooks(const DosHooks &hooks);
DosHooks defaultDosHooks();

// The write-backs of the master-data records (shop::RecordEditor's writeDos
// and deleteDos, which run them only in compatible mode), on the context
// their caller hands in: the DOS folder and the mode, on the connection
// inside the save's or delete's transaction. typed, the values as entered;
// stored, the row as it was before the edit (empty for a new one).
Outcome writeDeptToDos(const Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding);
Outcome deleteDeptFromDos(const Context &dos, const shop::Values &stored);
Outcome writeEmplToDos(const Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding);
Outcome deleteEmplFromDos(const Context &dos, const shop::Values &stored);
Outcome writeProdToDos(const Context &dos, const shop::Values &typed, const shop::Values &stored, bool &adding);
Outcome deleteProdFromDos(const Context &dos, const shop::Values &stored);
// An operation belongs to its department, by id. The department is read as
// it stands, on the save's connection: its name names the DOS files. A
// department another station has removed meanwhile refuses the save
// (Outcome::stale).
Outcome writeOpnToDos(const Context &dos, const QString &deptId, const shop::Values &typed, const shop::Values &stored);
Outcome deleteOpnFromDos(const Context &dos, const QString &deptId, const shop::Values &stored);
// An operation saved in any mode rests on its department: done when the
// department is on file on db (inside the save's transaction), else the
// same refusal.
Outcome departmentStillOnFile(db::Database &db, const QString &deptId);

} // namespace dk::masterdata
