// Renders the job-entry view (browse and edit, small and large), the archive
// dialog and a job ticket, with the sample shop loaded, so that they can be
// looked at: jobs_render <folder>.
#include "ShopState.h"

#include "jobs/JobTicket.h"
#include "jobs/frmArchive.h"
#include "jobs/frmJobLog.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/report/TemplateInstall.h"
#include "platform/settings/Settings.h"
#include "platform/testing/ScriptedPrompter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;
using namespace dk::jobs;

namespace {
void shoot(QWidget *w, const QString &file, QSize size = {})
{
    if (size.isValid())
        w->resize(size);
    w->show();
    QTest::qWait(80);
    w->grab().save(file);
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
    test::useNewShop(tmp.path(), true);
    state().gAppDir = QStringLiteral(DK_APP_DIR);
    LoadBreakCodes(state().gDBPath);
    report::installReportTemplates(state().gDataDir);

    // The panel a 626 x 480 main window gives its view, and a large one.
    const QSize small(486, 380), large(1200, 860);
    auto *v = new frmJobLog;
    v->moveNext();
    v->moveNext();
    shoot(v, out + "/joblog-small.png", small);
    shoot(v, out + "/joblog-large.png", large);
    v->startEdit();
    shoot(v, out + "/joblog-edit-small.png", small);
    shoot(v, out + "/joblog-edit-large.png", large);
    v->cancel();
    v->addRecord();
    shoot(v, out + "/joblog-new-small.png", small);
    v->cancel();

    auto *a = new frmArchive;
    shoot(a, out + "/archive.png");

    report::ReportControl control;
    const QString err = PrintJobTicket(control, QStringLiteral("00001003"), TicketDestination::Pdf, out + "/ticket.pdf");
    if (!err.isEmpty())
        qWarning("%s", qPrintable(err));
    return 0;
}
