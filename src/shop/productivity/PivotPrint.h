#pragma once

#include "platform/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace dk::db { class Database; }

namespace dk::productivity {

// The pivot as it stands, as its printout reads it: the column headings
// (the label columns first), and each row's kind and texts.
struct PivotPrintout {
    QStringList headings;
    int labelColumns = 0;
    struct Row {
        int kind = 0;
        QStringList texts;
    };
    QList<Row> rows;
};

// The work table PIVOTPRINT of the pivot's result database (SEQ, KIND, and
// a text column C0, C1, ... per pivot column), made again for the pivot's
// columns and filled with its rows.
void writePivotPrintTable(db::Database &result, const PivotPrintout &pivot);

// The print template of the pivot: the page, headings and footers of the
// template at basePath ("Pivot.rpt"), reading PIVOTPRINT, with a column per
// pivot column; narrow columns name the measures by their short names.
// Written to a new file, the station's user's alone, under the first free
// name of stem + ".rpt", stem + "-1.rpt", ... (a name anything stands
// under is passed over); *made says which.
Outcome writePivotPrintTemplate(const QString &basePath, const QString &stem, const PivotPrintout &pivot, QString *made);

} // namespace dk::productivity
