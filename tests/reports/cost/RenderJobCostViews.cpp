// Renders the job cost, invoicing and job status views, the selection
// dialog and the first page of each of their reports, with the sample shop
// loaded, so that they can be looked at: jobcost_render <folder>.
#include "RenderShop.h"
#include "viewkit/JobPicker.h"
#include "reports/cost/JobCostView.h"
#include "reports/cost/JobStatusView.h"
#include "reports/cost/JobStatusReportDialog.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/report/TemplateInstall.h"
#include "platform/settings/Settings.h"
#include "platform/testing/ScriptedPrompter.h"
#include "viewkit/PrintScope.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using namespace dk;
using namespace dk::cost;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    // With an empty name, shop.out gives the folder path with one trailing character too many;
    // chopped(1) drops it, since every file name below brings its own leading slash.
    const QString out = shop.out(QString()).chopped(1);
    test::ScriptedPrompter &prompter = shop.prompter();

    // Each view is shot at its default size and again at a large one, so both layouts can be
    // compared.
    const QSize small(626, 480), large(1400, 900);
    {
        // The false flag gives the plain job cost face; the block below builds the same class with
        // true for invoicing.
        JobCostView single(false);
        // The picker is found by object name and loaded with a job, so the grid holds that job's
        // rows before the first shot.
        single.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2"))->putJob(QStringLiteral("00001007"));
        test::shoot(&single, out + "/jobcost-626.png", small);
        test::shoot(&single, out + "/jobcost-large.png", large);
        // The asker answers every print-scope question with all rows. It must be installed before
        // runReport, so the run prints without stopping to ask.
        viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeAll); });
        // The output file is set before choosePrinter and runReport, so the report lands as a PDF
        // in the folder.
        single.reportControl().printer()->setOutputFileName(out + "/jobcost-report.pdf");
        single.choosePrinter();
        single.runReport();
        test::firstPagePng(out + "/jobcost-report.pdf", out + "/jobcost-report");
    }
    {
        JobCostView invoicing(true);
        invoicing.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2"))->putJob(QStringLiteral("00001003"));
        test::shoot(&invoicing, out + "/invoicing-626.png", small);
        test::shoot(&invoicing, out + "/invoicing-large.png", large);
        // Posting comes after both shots, so the pictures show the job as it stood before posting;
        // any prompts it raises are listed at the end.
        invoicing.postJob();
    }
    {
        JobStatusView status;
        status.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2"))->putJob(QStringLiteral("00001007"));
        test::shoot(&status, out + "/status-626.png", small);
        test::shoot(&status, out + "/status-large.png", large);
        status.reportControl().printer()->setOutputFileName(out + "/location-report.pdf");
        status.choosePrinter();
        status.runReport();
        test::firstPagePng(out + "/location-report.pdf", out + "/location-report");

        report::ReportControl control;
        // The dialog gets its own ReportControl, whose printer is pointed at a file below before
        // the run.
        JobStatusReportDialog dialog(*state().db, false, &control);
        test::shoot(&dialog, out + "/selection.png");
        control.printer()->setOutputFileName(out + "/status-report.pdf");
        // The first client selection button is clicked before the run, so the report has a
        // selection to work from.
        QTest::mouseClick(dialog.btnSelectClients[0], Qt::LeftButton);
        dialog.runReport();
        test::firstPagePng(out + "/status-report.pdf", out + "/status-report");
    }
    // Every message the scripted prompter collected is printed, so prompts raised during the run
    // show in the output.
    for (const QString &m : prompter.messages())
        std::printf("message: %s\n", qPrintable(m));
    return 0;
}
