/*
 * Fills a ReportControl from one ReportRun and prints it, with a wait cursor held for the whole
 * call by a scoped guard. The control is reset first so nothing from an earlier run carries over,
 * and placementOver turns the main window's state and frame into the report window's placement.
 */
#include "ReportRun.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace dk::report {

namespace {

// The constructor pushes an override cursor and the destructor pops it, so the normal pointer
// returns even when a call below throws.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

WindowPlacement placementOver(const QWidget *mainWindow)
{
    WindowPlacement p;
    if (!mainWindow)
        return p;
    // A maximised main window yields only the state; the coordinates keep their defaults and
    // runReport does not pass them on.
    if (mainWindow->isMaximized()) {
        p.state = WindowState::Maximized;
        return p;
    }
    const QRect g = mainWindow->frameGeometry();
    p.state = WindowState::Normal;
    // A window partly off the top or left screen edge has negative frame coordinates, e.g. left -8
    // becomes 0; width and height are kept as they are.
    p.left = qMax(0, g.left());
    p.top = qMax(0, g.top());
    p.width = g.width();
    p.height = g.height();
    return p;
}

Outcome runReport(ReportControl &report, const ReportRun &run)
{
    BusyPointer busy;
    report.reset();
    report.setWindowTitle(run.windowTitle);
    QString dir = run.dataDir;
    // "C:/data" and "WIPList.rpt" give "C:/data/WIPList.rpt"; an empty folder leaves the bare
    // report name.
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    report.setReportFileName(dir + run.reportName);
    report.setDestination(run.preview ? ReportControl::Destination::Window : ReportControl::Destination::Printer);
    // A print file overrides the window or printer choice made just above.
    if (!run.printFile.isEmpty()) {
        report.setDestination(ReportControl::Destination::File);
        report.setPrintFileName(run.printFile);
    }
    if (!run.selectionFormula.isEmpty())
        report.setSelectionFormula(run.selectionFormula);
    report.setWindowShowPrintButton(true);
    report.setWindowShowPrintSetupButton(true);
    report.setWindowShowNavigationControls(true);
    for (auto it = run.dataFiles.begin(); it != run.dataFiles.end(); ++it)
        report.setDataFile(it.key(), it.value());
    if (run.connection)
        report.setDataConnection(run.connection);
    for (int i = 0; i < run.formulas.size(); ++i)
        report.setFormula(i, run.formulas[i]);
    const WindowPlacement p = placementOver(run.mainWindow);
    report.setWindowState(p.state);
    // Position and size go to the control only for a normal window over an existing main window.
    if (p.state == WindowState::Normal && run.mainWindow) {
        report.setWindowLeft(p.left);
        report.setWindowTop(p.top);
        report.setWindowWidth(p.width);
        report.setWindowHeight(p.height);
    }
    if (run.mainWindow)
        report.setWindowParent(run.mainWindow->window());
    for (int i = 0; i < run.sortFields.size(); ++i)
        report.setSortField(i, run.sortFields[i]);
    report.printReport();
    return report.lastOutcome();
}

} // namespace dk::report
