/*
 * Builds the report run that prints one job's short-form work order from JobTicket.rpt, taking the
 * data folder and database path from the program state, and hands it to the report control to
 * show, print or write as a PDF. It also gives the PDF's first-offered name and the refusal for a
 * job not yet saved.
 */
#include "JobTicket.h"

#include "database/ProgramState.h"
#include "platform/report/SelectionFormula.h"
#include "viewkit/Shell.h"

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
    // Only the Pdf destination sets printFile; Printer leaves both preview off and printFile
    // empty.
    if (destination == TicketDestination::Pdf)
        run.printFile = pdfFile;
    // The job number goes through formulaQuote so the formula selects the JobLog records whose JOB
    // equals it as a quoted literal.
    run.selectionFormula = QStringLiteral("{JobLog.JOB} = %1").arg(report::formulaQuote(job));
    run.dataFiles.insert(0, state().dbPath);
    // With no shell running, the run gets no main window.
    run.mainWindow = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
    return run;
}

Outcome renderJobTicket(report::ReportControl &control, const QString &job, TicketDestination destination, const QString &pdfFile)
{
    return report::runReport(control, jobTicketRun(job, destination, pdfFile));
}

QString ticketPdfName(const QString &job)
{
    return QStringLiteral("JobTicket-%1.pdf").arg(job);
}

Outcome ticketOfAJobBeingEntered()
{
    return Outcome::refused(QStringLiteral("A job being entered has no ticket yet: save it first.")).withHelp(QStringLiteral("job-ticket"));
}

} // namespace dk::jobs
