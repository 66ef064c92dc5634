#pragma once

#include <QString>
#include "platform/Outcome.h"

namespace dk::report {

// Error numbers of the report layer. A failed run gives "Error N: text",
// the form every other error of the program takes.
namespace err {
constexpr int NoReportFile = 20500;      // no report file named
constexpr int TemplateNotFound = 20504;  // the template file is not there
constexpr int TemplateUnreadable = 20505; // the template is not a report we can read
constexpr int BadFormulaName = 20510;    // a formula names no formula field of the template
constexpr int BadFormula = 20515;        // a formula or selection formula cannot be read
constexpr int BadSortField = 20519;      // a sort field cannot be read or names no field
constexpr int UnknownField = 20520;      // a {Table.FIELD} that the report's tables do not have
constexpr int NoPrinter = 20526;         // no printer to print on
constexpr int OutputFailed = 20527;      // the output file or device cannot be written
constexpr int DataFile = 20532;          // a data file cannot be opened
constexpr int Database = 20599;          // the database engine refused the report's query
}

class ReportError : public Error {
public:
    ReportError(int number, const QString &description);
};

} // namespace dk::report
