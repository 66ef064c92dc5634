// Renders the job cost, invoicing and job status views, the selection
// dialog and the first page of each of their reports, with the sample shop
// loaded, so that they can be looked at: jobcost_render <folder>.
#include "reports/cost/JobPicker.h"
#include "reports/cost/frmDravick.h"
#include "reports/cost/frmJobStatus.h"
#include "reports/cost/frmJobStatusSel.h"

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

namespace {
void shoot(QWidget *w, const QString &file, QSize size = {})
{
    if (size.isValid())
        w->resize(size);
    w->show();
    QTest::qWait(50);
    w->grab().save(file);
}

void firstPage(const QString &pdf, const QString &png)
{
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);
    QTemporaryDir tmp;
    Settings settings(tmp.filePath(QStringLiteral("settings.ini")));
    installSettings(&settings);
    test::ScriptedPrompter prompter;
    installPrompter(&prompter);
    auto &s = state();
    s.gDataDir = tmp.path() + QLatin1Char('/');
    s.gDBPath = tmp.filePath(QStringLiteral("hvdata.mdb"));
    s.gAppDir = QStringLiteral(DK_APP_DIR);
    CreateNewDatabase(s.gDBPath);
    FillSampleShop(s.gDBPath);
    LoadBreakCodes(s.gDBPath);
    report::installReportTemplates(s.gDataDir);
    s.gDB = db::Database::open(s.gDBPath);

    const QSize small(626, 480), large(1400, 900);
    {
        frmDravick single(false);
        single.findChild<JobPicker *>(QStringLiteral("cboJob2"))->putJob(QStringLiteral("00001007"));
        shoot(&single, out + "/jobcost-626.png", small);
        shoot(&single, out + "/jobcost-large.png", large);
        viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeAll); });
        single.reportControl().printer()->setOutputFileName(out + "/jobcost-report.pdf");
        single.choosePrinter();
        single.RunReport();
        firstPage(out + "/jobcost-report.pdf", out + "/jobcost-report");
    }
    {
        frmDravick invoicing(true);
        invoicing.findChild<JobPicker *>(QStringLiteral("cboJob2"))->putJob(QStringLiteral("00001003"));
        shoot(&invoicing, out + "/invoicing-626.png", small);
        shoot(&invoicing, out + "/invoicing-large.png", large);
        invoicing.PostJob();
    }
    {
        frmJobStatus status;
        status.findChild<JobPicker *>(QStringLiteral("cboJob2"))->putJob(QStringLiteral("00001007"));
        shoot(&status, out + "/status-626.png", small);
        shoot(&status, out + "/status-large.png", large);
        status.reportControl().printer()->setOutputFileName(out + "/location-report.pdf");
        status.choosePrinter();
        status.RunReport();
        firstPage(out + "/location-report.pdf", out + "/location-report");

        report::ReportControl control;
        frmJobStatusSel dialog(s.gDBPath, false, &control);
        shoot(&dialog, out + "/selection.png");
        control.printer()->setOutputFileName(out + "/status-report.pdf");
        QTest::mouseClick(dialog.btnSelectClients[0], Qt::LeftButton);
        dialog.RunReport();
        firstPage(out + "/status-report.pdf", out + "/status-report");
    }
    for (const QString &m : prompter.messages())
        std::printf("message: %s\n", qPrintable(m));
    s.gDB.reset();
    return 0;
}
