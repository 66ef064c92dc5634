// Renders the work-in-process and job activity views to PNG files at the
// default size and a large one, and prints each of their reports to a PDF,
// with the sample shop loaded, so that they can be looked at:
// wip_render <folder>.
#include "RenderShop.h"
#include "reports/cost/WipSelectionPanel.h"
#include "reports/cost/JobActivityView.h"
#include "reports/cost/WipCostView.h"
#include "reports/cost/WipOverdueView.h"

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
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace dk;
using namespace dk::cost;

namespace {


// The output file is set first, then the printer is chosen and the report run; without the file
// name, choosePrinter would not target the PDF.
void printTo(viewkit::ReportView *v, const QString &pdf)
{
    v->reportControl().printer()->setOutputFileName(pdf);
    v->choosePrinter();
    v->runReport();
}

// The first date option (all dates) and the third status option (open and closed jobs alike) are
// chosen, then applied, so the grid holds every job before the next shots.
void allDatesBoth(WipSelectionPanel *p)
{
    p->optDates[0]->click();
    p->optStatus[2]->click();
    p->btnApply->click();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    const QString out = shop.out(QString()).chopped(1);
    test::ScriptedPrompter &prompter = shop.prompter();
    // One asker, answering with the selected rows, serves every report below; it is removed again
    // before main returns.
    viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeSelected); });

    const QSize small(626, 480), large(1400, 900);
    {
        WipOverdueView v;
        // This shot is taken before any apply, so it shows the view as it first opens.
        test::shoot(&v, out + "/wipdue-first.png", small);
        allDatesBoth(v.selectionPanel());
        test::shoot(&v, out + "/wipdue-small.png", small);
        // The first and fourth selection buttons open their rows for the large shot. Clicking them
        // again below closes them, so the next shot shows the plain layout.
        v.selectionPanel()->btnSel[0]->click();
        v.selectionPanel()->btnSel[3]->click();
        test::shoot(&v, out + "/wipdue-open-rows.png", large);
        v.selectionPanel()->btnSel[0]->click();
        v.selectionPanel()->btnSel[3]->click();
        test::shoot(&v, out + "/wipdue-large.png", large);
        printTo(&v, out + "/WIPDue.pdf");
    }
    {
        WipCostView v;
        test::shoot(&v, out + "/wipcost-first.png", small);
        allDatesBoth(v.selectionPanel());
        test::shoot(&v, out + "/wipcost-small.png", small);
        test::shoot(&v, out + "/wipcost-large.png", large);
        printTo(&v, out + "/WIPDravickSummary.pdf");
        // Switching to details makes the next shots and the next print take the detail grid and
        // its report.
        v.showDetails(true);
        test::shoot(&v, out + "/wipcost-detail-small.png", small);
        test::shoot(&v, out + "/wipcost-detail-large.png", large);
        printTo(&v, out + "/WIPDravickDetail.pdf");
    }
    {
        JobActivityView v;
        // The job number is typed and Return is sent, as a user would, so the picker loads job
        // 1003 before the shots.
        v.picker()->setEditText(QStringLiteral("1003"));
        QTest::keyClick(v.picker(), Qt::Key_Return);
        test::shoot(&v, out + "/activity-small.png", small);
        test::shoot(&v, out + "/activity-large.png", large);
        printTo(&v, out + "/JobActivity.pdf");
    }
    for (const QString &m : prompter.messages())
        qWarning("message: %s", qPrintable(m));
    // The asker installed at the start is cleared, so nothing outlives the run.
    viewkit::installPrintScopeAsker(nullptr);
    return 0;
}
