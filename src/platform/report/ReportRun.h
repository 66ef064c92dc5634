#pragma once

#include "ReportControl.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QWidget;

namespace dk::db { class Database; }

namespace dk::report {

// What a report view hands its report control for one run.
struct ReportRun {
    QString dataDir;             // the data folder, ending in "/"
    QString reportName;          // the template's name, such as "WIPList.rpt"
    QString windowTitle;
    bool preview = true;         // the PREVIEW tool is checked; else the printer
    QString printFile;           // set: the report is written to this PDF file instead
    QString selectionFormula;    // empty: every row
    QMap<int, QString> dataFiles;
    QList<FormulaAssignment> formulas; // formula 0, 1, ...: the text of each named formula field
    QStringList sortFields;      // sort field 0, 1, ...: "+{Table.FIELD}"
    QWidget *mainWindow = nullptr; // the report window opens over it
    db::Database *connection = nullptr; // an open data file with its temporary queries
};

// Where a report window opens over the main window: maximised when the main
// window is, else at its place (a negative coordinate taken as 0) and size.
WindowPlacement placementOver(const QWidget *mainWindow);

// Drives the control in the fixed order every report view uses: busy
// pointer, reset, window title, report file, destination, selection
// formula, the three window buttons, data files, formulas, window
// placement, sort fields, print, normal pointer. Returns the print result:
// done, or the report's numbered failure for the view to show.
Outcome runReport(ReportControl &report, const ReportRun &run);

} // namespace dk::report
