#pragma once

#include "ReportTemplate.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace dk::db { class Database; }

namespace dk::report {

class SelectionFormula;

// The rows a report prints: one value per field the layout reads.
struct ReportData {
    QList<FieldRef> fields;
    QVector<QVariantList> rows;
    int indexOf(const FieldRef &f) const { return fields.indexOf(f); }
};

// Where the report's tables are read from.
struct ReportSources {
    // The file of each table of the template, by table index (already
    // resolved: the data file the program set, else the template's saved one).
    QStringList tableFiles;
    // Connections that are already open on some of these files. A view that
    // keeps temporary queries on its own connection hands it here so that
    // the report sees them. Keyed by the file's absolute path.
    QHash<QString, db::Database *> openConnections;
};

// Runs the template's query: its tables and joins, the selection formula
// as a WHERE condition with bound values, ordered by the template's groups
// and then by the sort fields. Every table and field name is checked against
// the data files before it goes into the statement. Throws ReportError
// (DataFile, UnknownField, Database).
ReportData runReportQuery(const ReportTemplate &t, const ReportSources &sources, const SelectionFormula &selection,
                          const QList<SortKey> &sort);

} // namespace dk::report
