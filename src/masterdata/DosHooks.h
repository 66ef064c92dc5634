#pragma once

#include "dos/files/DosFiles.h"

#include <QString>
#include <functional>

namespace dk::masterdata {

// What the master-data views hand the DOS write-back in compatible mode: the
// values as the user entered them and the key of the row as it was stored
// before the edit (the entry types of the DOS library), with the writers'
// context (the DOS folder, the mode and the view's connection inside its
// save transaction). Every hook returns an outcome: done, refused (a value
// the DOS files cannot keep whole) or failed; the view then rolls the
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

// The hooks the views call. The views call them only in compatible mode
// (mode 1). The defaults are the DOS library's writers (writeDOSDept,
// deleteDOSDept, ...); tests install their own. A hook left empty counts as
// done.
DosHooks &dosHooks();
void setDosHooks(const DosHooks &hooks);
DosHooks defaultDosHooks();

// True in compatible mode: only then do the views call the hooks.
bool dosActive();

} // namespace dk::masterdata
