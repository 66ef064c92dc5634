#pragma once

#include "ReportTemplate.h"

#include <QString>

namespace dk::report {

// The texts the program hands the report control besides the selection
// formula: formula assignments and sort fields.

struct FormulaAssignment {
    QString name;
    QString text;
};

// "Name= 'text'" (or "Name = \"text\""). Everything between the first and
// the last quote is the text, as it stands, so a quote inside it needs no
// doubling. Throws ReportError (BadFormula) for anything else.
FormulaAssignment parseFormulaAssignment(const QString &formula);

// "+{Table.FIELD}" ascending or "-{Table.FIELD}" descending. Throws
// ReportError (BadSortField).
SortKey parseSortField(const QString &sortField);

} // namespace dk::report
