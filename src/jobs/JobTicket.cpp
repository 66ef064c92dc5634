#include "JobTicket.h"

#include "database/ProgramState.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace dk::jobs {

report::ReportRun jobTicketRun(const QString &job, TicketDestination destination, const QString &pdfFile)
{
    report::ReportRun run;
    run.dataDir = state().dataDir;
    run.reportName = QStringLiteral("JobTicket.rpt");
    // The job ticket is the short-form work order; the pick slip is a report
    // of its own.
    run.windowTitle = QStringLiteral("Short Form Work Order");
    run.preview = destination == TicketDestination::Preview;
    if (destination == TicketDestination::Pdf)
        run.printFile = pdfFile;
    run.selectionFormula = QStringLiteral("{JobLog.JOB} = %1").arg(report::formulaQuote(job));
    run.dataFiles.insert(0, state().dbPath);
    run.mainWindow = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
    return run;
}

Outcome renderJobTicket(report::ReportControl &control, const QString &job, TicketDestination destination, const QString &pdfFile)
{
    return report::runReport(control, jobTicketRun(job, destination, pdfFile));
}

QString offeredTicketPdf(const QString &job)
{
    QString folder = state().ticketFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("JobTicket-%1.pdf").arg(job));
}

void ticketPdfSaved(const QString &file)
{
    state().ticketFolder = QFileInfo(file).absolutePath();
}

} // namespace dk::jobs
