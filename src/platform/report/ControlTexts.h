#pragma once

#include "ReportTemplate.h"

#include <QString>

namespace dk::report {

// The texts the program hands the report control besides the selection
// formula: formula assignments and sort fields.

// The text of a formula field, by the field's name: what a view hands its
// report as a typed value.
struct FormulaAssignment {
    QString name;
    QString text;
    bool operator==(const FormulaAssignment &o) const = default;
};

// The assignment written as formula text: "Name= 'text'", a quote inside
// the text written twice. parseFormulaAssignment reads it back as it was.
QString formulaText(const FormulaAssignment &assignment);

// "Name= 'text'" (or "Name = \"text\""). Everything between the first and
// the last quote is the text, with a doubled quote read as one ("O''Neil" is
// O'Neil); a single quote inside stays as it is. Throws ReportError
// (BadFormula) for anything else.
FormulaAssignment parseFormulaAssignment(const QString &formula);

// "+{Table.FIELD}" ascending or "-{Table.FIELD}" descending. Throws
// ReportError (BadSortField).
SortKey parseSortField(const QString &sortField);

} // namespace dk::report
