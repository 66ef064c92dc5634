/*
 * Runs the job status report. Rows come from JobStatusStore for the stored choice and are written
 * into a table in a temporary report database. The report layer then prints or previews
 * "JobStatusClients.rpt" from that file, with the date-range and criteria formulas. An empty
 * selection is refused before any file is made. A DbError raised anywhere in the run becomes a
 * failed outcome.
 */
#include "StatusReportComponent.h"
#include "shop/cost/JobStatusStore.h"

#include "database/ProgramState.h"
#include "database/TempDatabase.h"
#include "platform/db/Database.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/report/ReportControl.h"
#include "platform/report/ReportRun.h"
#include "viewkit/FailureBox.h"
#include "viewkit/Shell.h"

namespace dk::cost {

using namespace db;

QList<StatusReportRow> StatusReportComponent::rows() const
{
    return JobStatusStore(m_db).statusReportRows(m_choice);
}

Outcome StatusReportComponent::run()
{
    try {
        const QList<StatusReportRow> data = rows();
        if (data.isEmpty())
            return Outcome::refused(QStringLiteral("No jobs match the clients, dates and status chosen."));
        TempReportDatabase temp;
        // A failure to create the file is shown to the user here with the report help place, then
        // returned as refused.
        if (const Outcome made = temp.ensure(); !made) {
            viewkit::showFailure(made, viewkit::FailureKind::Error, help::locationReport(), nullptr, suiteTitle());
            return Outcome::refused(QStringLiteral("Could not create temporary data file for Job Status Report."));
        }
        auto result = temp.open();
        JobStatusStore::createStatusReportTable(*result);
        JobStatusStore::fillStatusReportTable(*result, data);
        report::ReportControl own;
        // Uses the caller's control when one was set, otherwise a local control that lives only
        // for this run.
        report::ReportControl &control = m_printer ? *m_printer : own;
        report::ReportRun run;
        run.dataDir = state().dataDir;
        run.reportName = QStringLiteral("JobStatusClients.rpt");
        run.windowTitle = m_title;
        run.preview = m_preview;
        // The temporary file is data file 0, and the connection points at the open result. Both
        // stay valid only until run returns.
        run.dataFiles.insert(0, temp.path());
        run.connection = result.get();
        QWidget *main = viewkit::shell() ? viewkit::shell()->mainWindow() : nullptr;
        // Prefers the shell's main window and falls back to the parent form. That parent may be
        // null if the form has been destroyed, since it is held by QPointer.
        run.mainWindow = main ? main : m_parent.data();
        run.formulas << report::FormulaAssignment{QStringLiteral("DateRange"), m_rangeText}
                     << report::FormulaAssignment{QStringLiteral("Criteria"), m_choice.activeOnly ? QStringLiteral("Active jobs only") : QStringLiteral("All jobs")};
        // The dialog shows the report's failure as it stands, without the support request.
        const Outcome printed = report::runReport(control, run);
        // A report failure is passed back as refused, keeping its message and help anchor, rather
        // than as failed.
        if (!printed.ok())
            return Outcome::refused(printed.message()).withHelp(printed.helpAnchor());
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk::cost
