#pragma once

#include <QString>

namespace dk::dos {

// The DOS version's data files are known by their names, whatever the
// case: the job register and history ("Job.log", "Job.his"), the work in
// process ("wip.dat"), the break codes ("concur.brk"), the master files
// ("Employee.dat", "Salesman.dat", "Product.dat", "stock.dat", "Dept.dat",
// "DeptHrs.dat"), the folder's marker ("costfile.dat"), the access codes
// ("dsadmin.ter"), the customer file ("halvorst.cli"); and by the forms of
// the names it gives the files it keeps one of for a day, a terminal, a
// job, a department or an employee: the day files ("moda0827.07",
// "inv0827.07"), the terminals' status ("term3.tmp"), a job's lines (its
// number, eight digits, and ".dat", ".his" once archived: "00001234.dat"),
// a department's operations and standards (the first three characters of
// its name, or the whole of a shorter one, its number, two digits, and
// ".dat" or ".std": "Pre01.dat"), an employee's minutes (two characters,
// the employee's number, two digits, and ".emp": "0505.emp"). Any other
// name in the DOS folder (a PDF, a letter, "notes.dat") is none of them.
//
// Words that say what such a name is ("the name of the DOS version's job
// register"; "a name of the form the DOS version gives a job's lines, kept
// for the DOS version"); "" when it is none of them.
QString dosDataFileWords(const QString &fileName);

} // namespace dk::dos
