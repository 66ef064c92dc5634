#pragma once

#include <QString>

namespace dk::dos {

// The DOS version's data files are known by the names their layouts take,
// whatever the case: the job register and history ("Job.log", "Job.his"),
// the break codes ("concur.brk"), the master files ("Employee.dat",
// "Salesman.dat", "Product.dat", "stock.dat", "Dept.dat", "DeptHrs.dat"),
// the folder's marker ("costfile.dat"), the access codes ("dsadmin.ter"),
// the customer file ("halvorst.cli"), the day files ("moda0827.07",
// "inv0827.07"), the terminals' status files ("term3.tmp"), and the names
// of eight characters at most before ".dat", ".his", ".std" or ".emp" that
// a job's lines, a department's operations and standards and an
// employee's minutes take ("00001234.dat", "Pre01.std", "0505.emp").
// Any other name in the DOS folder (a PDF, a letter) is none of them.
//
// Words that say what such a name is ("the name of the DOS version's job
// register"); "" when it is none of them.
QString dosDataFileWords(const QString &fileName);

} // namespace dk::dos
