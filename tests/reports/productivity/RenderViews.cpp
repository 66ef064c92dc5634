// Renders the productivity views and a page of each of their reports to PNG
// and PDF files, with the sample shop loaded, so that they can be looked at:
// productivity_render <folder>.
#include "RenderShop.h"
#include "reports/productivity/PivotMemberFilter.h"
#include "reports/productivity/PivotWidget.h"
#include "reports/productivity/EmployeeProductionView.h"
#include "reports/productivity/PivotView.h"
#include "reports/productivity/ProductionAnalysisView.h"
#include "reports/productivity/DepartmentProductionView.h"

#include "database/BreakCodes.h"
#include "database/NewDatabase.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/clock/Clock.h"
#include "platform/db/Database.h"
#include "platform/report/TemplateInstall.h"
#include "platform/settings/Settings.h"
#include "platform/testing/ScriptedPrompter.h"
#include "viewkit/ToolbarLayout.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace dk;
using namespace dk::productivity;

namespace {


// Points the view's report printer at the file before the printer is chosen and the report is run,
// so the page lands in that PDF.
void printPdf(viewkit::ReportView *v, const QString &file)
{
    v->reportControl().printer()->setOutputFileName(file);
    v->choosePrinter();
    v->runReport();
}

} // namespace

// Each view is shot at the small panel size, changed, shot again at the large size and then
// printed; the pivot view prints through printPivot rather than through printPdf.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The sample shop is laid out from this day.
    FixedClock clock(QDateTime(QDate(2026, 12, 11), QTime(16, 30)));
    // Installed before the shop and the views are built, so every date they take from the clock is
    // 12/11/2026.
    installClock(&clock);
    test::RenderShop shop(argc, argv, QStringLiteral(DK_APP_DIR));
    // Drops the last character of the path out() gives for an empty name, because each file name
    // below is appended with its own leading slash.
    const QString out = shop.out(QString()).chopped(1);
    test::ScriptedPrompter &prompter = shop.prompter();

    // The small size stands for the panel of a default main window, the large one for a maximised
    // window.
    const QSize small(626, 480), large(1400, 900);
    auto *empl = new EmployeeProductionView;
    test::shoot(empl, out + "/emplprod-small.png", small);
    // Picks the second entry of the employee box, so the large shot shows a chosen employee rather
    // than the opening one.
    empl->findChild<QComboBox *>(QStringLiteral("cboEmplID"))->setCurrentIndex(1);
    test::shoot(empl, out + "/emplprod-large.png", large);
    // Queues an Ok before the print, so a prompt raised while the employee report runs is answered
    // instead of waiting.
    prompter.answer(Prompter::Answer::Ok);
    printPdf(empl, out + "/emplprod.pdf");

    auto *prod = new DepartmentProductionView;
    test::shoot(prod, out + "/production-small.png", small);
    // The combo's entries follow the order of DatePreset, so the enum value cast to int is the
    // index of This Month.
    prod->findChild<QComboBox *>(QStringLiteral("cmbDates"))->setCurrentIndex(int(shop::DatePreset::ThisMonth));
    test::shoot(prod, out + "/production-large.png", large);
    printPdf(prod, out + "/production.pdf");

    auto *ana = new ProductionAnalysisView;
    // Ticks every member of both selection lists, so the analysis covers all of them before it is
    // refreshed.
    for (auto *list : {ana->findChild<QListWidget *>(QStringLiteral("lstSel0")), ana->findChild<QListWidget *>(QStringLiteral("lstSel1"))})
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
    ana->refreshView();
    test::shoot(ana, out + "/analysis-small.png", small);
    test::shoot(ana, out + "/analysis-large.png", large);
    printPdf(ana, out + "/analysis.pdf");

    auto *pivot = new PivotView;
    test::shoot(pivot, out + "/pivot-small.png", small);
    // Month goes across the columns and Year out of the layout, so the large shot shows a
    // month-by-month pivot.
    pivot->pivot()->moveField(QStringLiteral("Month"), PivotWidget::Area::Columns);
    pivot->pivot()->moveField(QStringLiteral("Year"), PivotWidget::Area::Unused);
    test::shoot(pivot, out + "/pivot-large.png", large);
    {
        // The member filter of a row field, one employee unticked.
        const QStringList names{QStringLiteral("Dana O'Neil"), QStringLiteral("Lee Chen"), QStringLiteral("Maria Alvarez"),
                                QStringLiteral("Pat Kowalski"), QStringLiteral("Sam Okafor"), QStringLiteral("Tom Becker")};
        // The third argument lists the unticked members, so Tom Becker shows cleared and the other
        // five ticked.
        PivotMemberFilter filter(QStringLiteral("Employee"), names, {QStringLiteral("Tom Becker")});
        // Shot at its own size, since the filter is a popup and not a panel.
        test::shoot(&filter, out + "/pivot-filter.png", filter.size());
    }
    pivot->reportControl().printer()->setOutputFileName(out + "/pivot.pdf");
    // The pivot report has its own print path, so only the output file is set on the printer
    // beforehand.
    pivot->printPivot(false);
    // Passes any prompt that came up during the run on as a warning, because nothing here reads
    // the prompter otherwise.
    for (const QString &m : prompter.messages())
        qWarning("%s", qPrintable(m));
    // The views were made with new and no parent, so each is deleted here, the last made first.
    delete pivot;
    delete ana;
    delete prod;
    delete empl;
    return 0;
}
