// The work-in-process cost on the sample shop: every figure from the cost
// module, each job's summary equal to the sum of its detail rows, identical
// bookings priced twice, the status and ranges applied, the details toggle,
// and both reports read back from their PDFs.
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "shop/cost/CostRule.h"
#include "database/StockTables.h"
#include "shop/cost/WipCostStore.h"
#include "reports/cost/WipSelectionPanel.h"
#include "reports/cost/WipCostView.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QDateEdit>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

class WipCost : public test::CostViewTest {
protected:
    static std::unique_ptr<WipCostView> openView() { return test::shownActive<WipCostView>(QSize(1280, 700)); }

    static QStringList column(viewkit::QueryGridModel *m, const char *field)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, QString::fromLatin1(field)).toString();
        return out;
    }

    QString print(WipCostView &v, const QString &name) { return printFromGrid(v, path(name)).join(QStringLiteral("\f")); }
};

TEST_F(WipCost, OpensOnTodaysBookingsOfOpenJobs)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("WIP - Job Cost"));
    EXPECT_EQ(m_shell.log.mid(0, 2), (QStringList{"min:1", "max:6"}));
    EXPECT_EQ(m_shell.log.mid(m_shell.log.size() - 2), (QStringList{"status:", "progress:0"}));
    // Today's bookings: jobs 1003, 1007, 1008 and 1010, by order date.
    EXPECT_EQ(column(v->gridModel(), "JOB"), (QStringList{"00001003", "00001007", "00001008", "00001010"}));
    EXPECT_EQ(v->gridModel()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Cost\nMaterial"));
    EXPECT_EQ(v->gridModel()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Retail\nMaterial"));
    EXPECT_EQ(v->gridModel()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Total\nCost"));
    EXPECT_EQ(v->detailGrid()->gridModel()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Material\nCamera"));
}

TEST_F(WipCost, EveryFigureIsTheCostModulesAndTotalsAreTheSumsOfTheDetailRows)
{
    auto v = openView();
    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    choose(p, 2, p->optStatus[2]);
    choose(p, 1, p->optSort[1]);
    m_shell.log.clear();
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    EXPECT_EQ(m_shell.log, (QStringList{"min:1", "max:4", "status:Deleting table...", "progress:1", "status:Retrieving materials costs...",
                                        "progress:2", "status:Retrieving labor costs...", "progress:3", "status:Calculating totals...",
                                        "progress:4", "status:", "progress:0"}));
    auto *sum = v->gridModel();
    auto *detail = v->detailGrid()->gridModel();
    const QStringList jobs = column(sum, "JOB");
    EXPECT_EQ(jobs, (QStringList{"00001001", "00001002", "00001003", "00001004", "00001005", "00001006", "00001007", "00001008",
                                 "00001010"}));
    for (int r = 0; r < sum->rowCount(); ++r) {
        const QString job = jobs[r];
        const JobCost c = jobCost(db(), CostScope{job});
        EXPECT_NEAR(sum->value(r, QStringLiteral("TOTLABORCOST")).toDouble(), c.totals.labourCost, 1e-9) << job.toStdString();
        EXPECT_NEAR(sum->value(r, QStringLiteral("TOTMATLCOST")).toDouble(), c.totals.materialCost, 1e-9) << job.toStdString();
        EXPECT_NEAR(sum->value(r, QStringLiteral("TOTRETAIL")).toDouble(), c.totals.retail(), 1e-9) << job.toStdString();
        double labour = 0, material = 0, retail = 0;
        for (int d = 0; d < detail->rowCount(); ++d) {
            if (detail->value(d, QStringLiteral("JOB")).toString() != job)
                continue;
            labour += detail->value(d, QStringLiteral("LABORCOST")).toDouble();
            material += detail->value(d, QStringLiteral("MATLCOST")).toDouble();
            retail += detail->value(d, QStringLiteral("RETAIL")).toDouble();
        }
        EXPECT_NEAR(labour, sum->value(r, QStringLiteral("TOTLABORCOST")).toDouble(), 1e-9) << job.toStdString();
        EXPECT_NEAR(material, sum->value(r, QStringLiteral("TOTMATLCOST")).toDouble(), 1e-9) << job.toStdString();
        EXPECT_NEAR(retail, sum->value(r, QStringLiteral("TOTRETAIL")).toDouble(), 1e-9) << job.toStdString();
        EXPECT_NEAR(sum->value(r, QStringLiteral("TOTCOST")).toDouble(),
                    sum->value(r, QStringLiteral("TOTMATLCOST")).toDouble() + sum->value(r, QStringLiteral("TOTLABORCOST")).toDouble(), 1e-9);
    }
    // Job 1001 used 900 sheets of 100# cover twice: two bookings, each
    // priced at the first rate (142.00 a thousand), never merged into one.
    const int row1001 = jobs.indexOf(QStringLiteral("00001001"));
    EXPECT_NEAR(sum->value(row1001, QStringLiteral("TOTMATLCOST")).toDouble(), 2 * 127.80, 1e-9);
    // Material rows come first, then labour; categories split the material.
    EXPECT_EQ(detail->value(0, QStringLiteral("GRP")).toInt(), 1);
    EXPECT_EQ(detail->value(detail->rowCount() - 1, QStringLiteral("GRP")).toInt(), 2);
    for (int d = 0; d < detail->rowCount(); ++d) {
        if (detail->value(d, QStringLiteral("JOB")).toString() == QLatin1String("00001003")
            && detail->value(d, QStringLiteral("KEY")).toString() == QLatin1String("9999")) {
            // The non-stock item falls under "Other".
            EXPECT_NEAR(detail->value(d, QStringLiteral("OCOST")).toDouble(), detail->value(d, QStringLiteral("MATLCOST")).toDouble(), 1e-9);
            EXPECT_DOUBLE_EQ(detail->value(d, QStringLiteral("SCOST")).toDouble(), 0);
        }
        if (detail->value(d, QStringLiteral("JOB")).toString() == QLatin1String("00001003")
            && detail->value(d, QStringLiteral("KEY")).toString() == QLatin1String("02")) {
            // Press on job 1003: 1:15 makeready and 4:30 press run, all chargeable.
            EXPECT_EQ(detail->value(d, QStringLiteral("SCHG")).toString(), QStringLiteral("05:45"));
            EXPECT_EQ(detail->value(d, QStringLiteral("SNCHG")).toString(), QStringLiteral("00:00"));
            // 416.875 to the cent: the row holds what it prints.
            EXPECT_NEAR(detail->value(d, QStringLiteral("LABORCOST")).toDouble(), 416.88, 1e-9);
        }
    }
}

TEST_F(WipCost, StatusChoosesTheJobsOfSummaryAndDetailAlike)
{
    auto v = openView();
    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    choose(p, 2, p->optStatus[1]);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    EXPECT_EQ(column(v->gridModel(), "JOB"), (QStringList{"00001001", "00001002"}));
    QStringList detailJobs = column(v->detailGrid()->gridModel(), "JOB");
    detailJobs.removeDuplicates();
    std::sort(detailJobs.begin(), detailJobs.end());
    EXPECT_EQ(detailJobs, (QStringList{"00001001", "00001002"}));

    // A job range and a date range together: job 1003's work of one day.
    choose(p, 2, p->optStatus[0]);
    QTest::mouseClick(p->btnSel[0], Qt::LeftButton);
    QTest::mouseClick(p->optDates[1], Qt::LeftButton);
    p->txtDate[0]->setDate(QDate(2007, 8, 24));
    p->txtDate[1]->setDate(QDate(2007, 8, 24));
    QTest::mouseClick(p->btnSel[0], Qt::LeftButton);
    QTest::mouseClick(p->btnSel[3], Qt::LeftButton);
    QTest::mouseClick(p->optJobs[1], Qt::LeftButton);
    p->txtJob[0]->setText(QStringLiteral("1003"));
    p->txtJob[1]->setText(QStringLiteral("1003"));
    QTest::mouseClick(p->btnSel[3], Qt::LeftButton);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    EXPECT_EQ(column(v->gridModel(), "JOB"), (QStringList{"00001003"}));
    CostScope s;
    s.job = QStringLiteral("00001003");
    s.from = s.to = QDate(2007, 8, 24);
    EXPECT_NEAR(v->gridModel()->value(0, QStringLiteral("TOTCOST")).toDouble(), jobCost(db(), s).totals.cost(), 1e-9);
}

TEST_F(WipCost, DetailsToggleShowsTheDetailTabAndChoosesTheReport)
{
    auto v = openView();
    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    choose(p, 2, p->optStatus[2]);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);

    const QString summary = print(*v, QStringLiteral("summary.pdf"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->reportControl().windowTitle(), QStringLiteral("Summary Job Cost Report - Work In Process"));
    EXPECT_TRUE(summary.contains(QStringLiteral("Summary Job Cost Report - Work In Process"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("This Report Includes: Open & Closed Jobs, Sorted by Date and for All Jobs")));
    EXPECT_TRUE(summary.contains(QStringLiteral("Totals for 9 jobs")));
    double total = 0;
    for (int r = 0; r < v->gridModel()->rowCount(); ++r)
        total += v->gridModel()->value(r, QStringLiteral("TOTCOST")).toDouble();
    EXPECT_TRUE(summary.contains(QLocale(QLocale::English).toString(total, 'f', 2))) << total;

    QTest::mouseClick(v->detailsToggle(), Qt::LeftButton);
    EXPECT_EQ(v->tabs()->currentIndex(), 1);
    EXPECT_EQ(v->detailsToggle()->text(), QStringLiteral("Hide Details"));
    const QString detail = print(*v, QStringLiteral("detail.pdf"));
    EXPECT_EQ(v->reportControl().windowTitle(), QStringLiteral("Detailed Job Cost Report - Work In Process"));
    EXPECT_TRUE(detail.contains(QStringLiteral("Detailed Job Cost Report - Work In Process"))) << detail.toStdString();
    EXPECT_TRUE(detail.contains(QStringLiteral("Job 00001002")));
    EXPECT_TRUE(detail.contains(QStringLiteral("0102-24# BOND IVORY")));
    EXPECT_TRUE(detail.contains(QStringLiteral("Grand total")));

    // Choosing the summary tab puts the toggle up again.
    v->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(v->detailsToggle()->isChecked());
    EXPECT_EQ(v->detailsToggle()->text(), QStringLiteral("Show Details"));
}

// Apply, clicked or by Alt+A in a range's box, acts on the range as
// the row's close makes it: typed backwards (1010, then 1003) it is turned
// round and the jobs between are listed; with a job at 0 (1008, then the
// second box emptied) it is refused as the close refuses it: the row stays
// open, the keys go to the box at 0 and the list stays as it was, never
// emptied. So with a date range made backwards. The keys go where the
// focus is, as the user types them.
TEST_F(WipCost, ApplyActsOnTheRangesAsTheRowsCloseMakesThem)
{
    const auto sorted = [](QStringList jobs) {
        jobs.sort();
        return jobs.join(QLatin1Char(' ')).toStdString();
    };
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string(); };
    for (const bool altA : {false, true}) {
        SCOPED_TRACE(altA ? "Alt+A" : "Apply clicked");
        auto v = openView();
        WipSelectionPanel *p = v->selectionPanel();
        const auto apply = [&] {
            if (altA) {
                test::WidgetDriver::press(Qt::Key_A, Qt::AltModifier);
                QTest::qWait(300); // the button's click follows its accelerator
            } else {
                QTest::mouseClick(p->btnApply, Qt::LeftButton);
            }
            test::WidgetDriver::settle();
        };
        choose(p, 0, p->optDates[0]);
        choose(p, 2, p->optStatus[2]);
        QTest::mouseClick(p->btnApply, Qt::LeftButton);
        ASSERT_EQ(sorted(column(v->gridModel(), "JOB")),
                  "00001001 00001002 00001003 00001004 00001005 00001006 00001007 00001008 00001010");

        QTest::mouseClick(p->btnSel[3], Qt::LeftButton);
        QTest::mouseClick(p->optJobs[1], Qt::LeftButton);
        test::WidgetDriver::clickInto(p->txtJob[0]);
        test::WidgetDriver::typeOver(QStringLiteral("1010"), true);
        ASSERT_EQ(focusName(), "txtJob1");
        test::WidgetDriver::typeHere(QStringLiteral("1003"));
        apply();
        EXPECT_EQ(sorted(column(v->gridModel(), "JOB")), "00001003 00001004 00001005 00001006 00001007 00001008 00001010");
        EXPECT_EQ(p->txtJob[0]->text().toStdString(), "00001003");
        EXPECT_EQ(p->txtJob[1]->text().toStdString(), "00001010");

        test::WidgetDriver::clickInto(p->txtJob[0]);
        test::WidgetDriver::typeOver(QStringLiteral("1008"), true);
        ASSERT_EQ(focusName(), "txtJob1");
        test::WidgetDriver::press(Qt::Key_Delete);
        apply();
        EXPECT_EQ(sorted(column(v->gridModel(), "JOB")), "00001003 00001004 00001005 00001006 00001007 00001008 00001010");
        EXPECT_TRUE(p->pnlJobs->isVisible());
        EXPECT_TRUE(p->btnSel[3]->isChecked());
        EXPECT_EQ(focusName(), "txtJob1");
        test::WidgetDriver::typeHere(QStringLiteral("1008"));
        apply();
        EXPECT_EQ(sorted(column(v->gridModel(), "JOB")), "00001008");

        // Every job again, and a date range made backwards with the arrow
        // key in the first box's month (09/27 to 08/27): applied turned round.
        QTest::mouseClick(p->optJobs[0], Qt::LeftButton);
        QTest::mouseClick(p->btnSel[0], Qt::LeftButton);
        QTest::mouseClick(p->optDates[1], Qt::LeftButton);
        test::WidgetDriver::clickInto(p->txtDate[0]);
        test::WidgetDriver::press(Qt::Key_Home);
        test::WidgetDriver::press(Qt::Key_Up);
        ASSERT_EQ(p->txtDate[0]->date(), QDate(2007, 9, 27));
        apply();
        EXPECT_EQ(p->txtDate[0]->date(), QDate(2007, 8, 27));
        EXPECT_EQ(p->txtDate[1]->date(), QDate(2007, 9, 27));
        EXPECT_EQ(sorted(column(v->gridModel(), "JOB")), "00001003 00001007 00001008 00001010");
        EXPECT_EQ(m_prompter.messages(), QStringList());
    }
}

TEST_F(WipCost, CategoriesFollowTheStockNumbers)
{
    const StockCategories cats{{1, 1}, {2, 101}, {5, 901}, {6, 950}, {7, 996}, {8, 1000}};
    // A stock number is read by its leading number, sign, decimals and
    // exponent too, as every stored number is.
    const struct { const char *stock; int cat; } cases[] = {
        {"0001", 0}, {"0002", 1}, {"0205", 2}, {"0901", 2}, {"0902", 5}, {"0960", 6}, {"0997", 7}, {"9999", 8}, {"", 0}, {"12AB", 1},
        {"+0205", 2}, {" 0997", 7}, {"0901.5", 5}, {"1e3", 7}, {"-3", 0}, {"AB12", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stockCategoryOf(cats, QString::fromLatin1(c.stock)), c.cat) << c.stock;
}

} // namespace
