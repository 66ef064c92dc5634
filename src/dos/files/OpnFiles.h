#pragma once

#include "dos/files/DosFiles.h"

#include <QString>

namespace dk::dos {

// A department's operations file and standards file belong to it, named by
// its name and id (operationsFileBase): inside the department's own
// write-back they follow it, noted in the save's journal like its other
// writes, so that a kill at any point leaves them as before the save or as
// after it once the next start has taken back what a save cut short wrote.
// Both throw DosRefusal (nothing written) or DosError.

// An edit of the department (dept, its padded id): a name that gives the
// files other names (other first three letters) renames both files that
// stand, refused in words when a file stands under a new name already;
// another id is the old department's going, as its delete. A new
// department (no stored id) has no files to follow it.
void followOperationsFiles(const QString &folder, const DeptEntry &dept, const QString &id);
// The department's going (a delete, or an edit that gives it another id):
// both files are removed, the operations they kept having gone before
// them. An operations file that still holds an operation (one the DOS
// version added that Dravick has not read) refuses it in words that name
// them; idChange: the words of an edit.
void removeOperationsFiles(const QString &folder, const QString &deptName, const QString &deptId, bool idChange = false);

} // namespace dk::dos
