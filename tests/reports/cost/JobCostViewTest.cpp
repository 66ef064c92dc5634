// The job cost view on the sample shop, driven as a user drives it: the job
// box, the date presets, the two faces, the report read back from its PDF.
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "shop/cost/CostRule.h"
#include "database/ProgramState.h"
#include "reports/cost/JobCostModel.h"
#include "reports/cost/JobByClient.h"
#include "viewkit/JobPicker.h"
#include "reports/cost/JobCostView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

class JobCostViewTest : public test::CostViewTest {
protected:
    static std::unique_ptr<JobCostView> openView(bool invoicing = false) { return test::shownActive<JobCostView>(QSize(900, 560), invoicing); }

    static viewkit::JobPicker *picker(JobCostView &v) { return v.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")); }
    static QString label(JobCostView &v, const QString &name) { return v.findChild<QLabel *>(name)->text(); }
    static QStringList footer(JobCostView &v)
    {
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << label(v, QStringLiteral("lblSummary%1").arg(i));
        return out;
    }
    static QStringList shownRow(JobCostView &v, int row)
    {
        QStringList out;
        for (int c = 0; c < 8; ++c)
            out << v.grid()->model()->index(row, c).data().toString();
        return out;
    }
    // Into the job box as a user: a click into it, then the keys where the focus is.
    static void typeJob(JobCostView &v, const QString &keys, bool enter = true)
    {
        test::WidgetDriver::typeInto(picker(v), keys, enter);
    }
    static void choosePreset(JobCostView &v, int entry)
    {
        v.findChild<QComboBox *>(QStringLiteral("cmbDates"))->setCurrentIndex(entry);
    }

    QString print(JobCostView &v, int scope)
    {
        viewkit::installPrintScopeAsker([scope](auto &&...) { return scope; });
        return printFromGrid(v, pdf()).join(QLatin1Char('\f'));
    }
    QString pdf() const { return path(QStringLiteral("jobcost.pdf")); }
};

TEST_F(JobCostViewTest, OpensOnTheFirstJobWithItsPricedRowsAndTheirTotals)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->job(), QStringLiteral("00001001"));
    EXPECT_EQ(v->findChild<QComboBox *>(QStringLiteral("cmbDates"))->currentText(), QStringLiteral("<All>"));
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("Acme Hardware"));
    EXPECT_EQ(label(*v, QStringLiteral("lblStock")), QStringLiteral("0310 - 100# GLOSS COVER"));
    EXPECT_EQ(label(*v, QStringLiteral("lblEstCost")), QStringLiteral("$240"));
    EXPECT_EQ(label(*v, QStringLiteral("lblQty")), QStringLiteral("2000"));

    // Labour by department id, then material; the two 900-sheet bookings of
    // 0310 are priced each on its own (rate one), not as 1,800 sheets.
    ASSERT_EQ(v->grid()->model()->rowCount(), 4);
    EXPECT_EQ(shownRow(*v, 0), (QStringList{"01", "Prepress", "---", "00:00", "02:45", "$132.00", "25", "$165.00"}));
    EXPECT_EQ(shownRow(*v, 1), (QStringList{"02", "Press", "---", "00:00", "02:15", "$145.00", "30", "$188.50"}));
    EXPECT_EQ(shownRow(*v, 2), (QStringList{"03", "Bindery", "---", "00:00", "01:00", "$36.00", "20", "$43.20"}));
    EXPECT_EQ(shownRow(*v, 3), (QStringList{"0310", "100# GLOSS COVER", "1800", "---", "---", "$255.60", "30", "$332.28"}));
    EXPECT_EQ(footer(*v), (QStringList{"1800", "00:00", "06:00", "568.60", "728.98"}));

    // The footer is the sum of the rows, and the rows are the cost rule's.
    const auto rule = cost::jobCost(db(), {QStringLiteral("00001001")});
    EXPECT_NEAR(v->totals().cost, rule.totals.cost(), 1e-9);
    EXPECT_NEAR(v->totals().retail, rule.totals.retail(), 1e-9);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Job Cost - Single Job"));
    EXPECT_FALSE(v->toolBar()->tool(QStringLiteral("POST"))->isVisible());
    EXPECT_TRUE(v->toolBar()->tool(QStringLiteral("CLIENT"))->isVisible());
}

TEST_F(JobCostViewTest, TheGridModelKeepsTheItemModelContractAsJobsAndDatesChange)
{
    auto v = openView();
    auto *model = v->findChild<JobCostModel *>();
    ASSERT_NE(model, nullptr);
    ASSERT_GT(model->rowCount(), 0);
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    typeJob(*v, QStringLiteral("1003"));
    EXPECT_EQ(v->job(), QStringLiteral("00001003"));
    const int entries = v->findChild<QComboBox *>(QStringLiteral("cmbDates"))->count();
    for (int entry = 0; entry < entries; ++entry)
        choosePreset(*v, entry);
    typeJob(*v, QStringLiteral("1012")); // a job with nothing booked
    choosePreset(*v, 0);
    typeJob(*v, QStringLiteral("1001"));
    EXPECT_EQ(model->rowCount(), 4);
}

TEST_F(JobCostViewTest, TheInvoicingFaceOffersPostFromTheStart)
{
    auto v = openView(true);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Integrated Invoicing"));
    EXPECT_TRUE(v->toolBar()->tool(QStringLiteral("POST"))->isVisible());
    EXPECT_EQ(v->job(), QStringLiteral("00001001"));

    // The shell's refresh keeps the job and re-reads it; hosting the face
    // again starts afresh on the first job and "<All>".
    typeJob(*v, QStringLiteral("1005"));
    choosePreset(*v, 1);
    db().exec("UPDATE JOBLOG SET ACCTNAME = 'Dana''s Print Shop' WHERE JOB = '00001005'");
    v->refreshOpenView();
    EXPECT_EQ(v->job(), QStringLiteral("00001005"));
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("Dana's Print Shop"));
    v->reentered();
    EXPECT_EQ(v->job(), QStringLiteral("00001001"));
    EXPECT_EQ(v->findChild<QComboBox *>(QStringLiteral("cmbDates"))->currentText(), QStringLiteral("<All>"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(JobCostViewTest, TheJobBoxPadsNumbersAndPutsTheShownJobBackForTheRest)
{
    auto v = openView();
    const struct {
        const char *typed;
        bool enter;
        const char *boxAfter;
        const char *shownJob; // the client shown afterwards tells which job the view shows
        const char *message;  // what the user is told ("" for nothing)
    } cases[] = {
        {"1003", true, "00001003", "City Library", ""},
        {"00001005", true, "00001005", "O'Brien & Sons", ""},
        {"99999999", true, "00001005", "O'Brien & Sons", "Job 99999999 is not on file."},
        {"ABC", true, "00001005", "O'Brien & Sons", "Job ABC is not on file."},
        {"10'05", true, "00001005", "O'Brien & Sons", "Job 10'05 is not on file."}, // an apostrophe is just a character
        {"4711", true, "00001005", "O'Brien & Sons", "Job 00004711 is not on file."},
        {"", true, "00001005", "O'Brien & Sons", ""},             // empty: a beep, the shown job back
        {"1004", false, "1004", "O'Brien & Sons", ""},            // typed, not yet accepted
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        m_prompter.clear();
        typeJob(*v, QString::fromLatin1(c.typed), c.enter);
        EXPECT_EQ(picker(*v)->currentText(), QString::fromLatin1(c.boxAfter));
        EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QString::fromUtf8(c.shownJob));
        EXPECT_EQ(m_prompter.messages(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
    }
    m_prompter.clear();
    // Keys typed without Enter, then a choice from the list: the choice is
    // shown at once and the keys are dropped.
    picker(*v)->setCurrentIndex(picker(*v)->findText(QStringLiteral("00001006")));
    emit picker(*v)->activated(picker(*v)->currentIndex());
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("Sunrise Bakery"));
    test::WidgetDriver::press(Qt::Key_Return);
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("Sunrise Bakery"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    // Leaving the box accepts what was typed.
    typeJob(*v, QStringLiteral("1010"), false);
    test::WidgetDriver::clickInto(v->grid());
    EXPECT_EQ(v->job(), QStringLiteral("00001010"));
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("Harbor Realty"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
    // Leaving it with a job that is not on file puts the shown job back.
    typeJob(*v, QStringLiteral("99999999"), false);
    test::WidgetDriver::clickInto(v->grid());
    EXPECT_EQ(v->job(), QStringLiteral("00001010"));
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("Harbor Realty"));
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Job 99999999 is not on file.")});
}

TEST_F(JobCostViewTest, DatePresetsNarrowTheRowsAndCustomDatesApply)
{
    auto v = openView();
    typeJob(*v, QStringLiteral("1003"));
    const int all = v->grid()->model()->rowCount();
    EXPECT_EQ(all, 6); // Prepress, Press, Bindery, Shipping; the non-stock item and 0205
    choosePreset(*v, 1); // Today: one hour of packing
    EXPECT_EQ(v->dateRange().first, QDate(2007, 8, 27));
    ASSERT_EQ(v->grid()->model()->rowCount(), 1);
    EXPECT_EQ(shownRow(*v, 0).mid(0, 5), (QStringList{"04", "Shipping", "---", "00:00", "01:00"}));
    EXPECT_EQ(footer(*v), (QStringList{"0", "00:00", "01:00", "19.20", "22.08"}));

    choosePreset(*v, 9); // Custom keeps the dates and opens the boxes
    auto *first = v->findChild<QDateEdit *>(QStringLiteral("txtDate0"));
    EXPECT_TRUE(first->isEnabled());
    first->setDate(QDate(2007, 8, 22));
    QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_EQ(v->grid()->model()->rowCount(), all);
    // A first day after the last is refused with a message; the rows stay.
    first->setDate(QDate(2007, 8, 28));
    QTest::mouseClick(v->findChild<QPushButton *>(QStringLiteral("btnApply")), Qt::LeftButton);
    EXPECT_EQ(m_prompter.messages(), QStringList{"The first date (08/28/2007) is after the last date (08/27/2007)."});
    EXPECT_EQ(v->grid()->model()->rowCount(), all);
}

TEST_F(JobCostViewTest, MaterialOnlyJobsEmptyJobsAndAnEmptyRegister)
{
    // Paper booked on a job with no labour: stock rows only, ordered by quantity.
    db().exec("INSERT INTO MODA (DATE, EMPLID, JOB, MATLCODE, QTY, ELAPSED) VALUES ('2007-08-20 00:00:00','01','00001009','0101',5000,'00:00')");
    db().exec("INSERT INTO MODA (DATE, EMPLID, JOB, MATLCODE, QTY, ELAPSED) VALUES ('2007-08-20 00:00:00','01','00001009','0205',300,'00:00')");
    auto v = openView();
    typeJob(*v, QStringLiteral("1009"));
    ASSERT_EQ(v->grid()->model()->rowCount(), 2);
    EXPECT_EQ(shownRow(*v, 0).first(), QStringLiteral("0205"));
    EXPECT_EQ(shownRow(*v, 1).first(), QStringLiteral("0101"));
    EXPECT_EQ(footer(*v).mid(0, 3), (QStringList{"5300", "00:00", "00:00"}));

    typeJob(*v, QStringLiteral("1012")); // no lines at all
    EXPECT_EQ(v->grid()->model()->rowCount(), 0);
    EXPECT_EQ(footer(*v), (QStringList{"0", "00:00", "00:00", "0.00", "0.00"}));

    db().exec("DELETE FROM JOBLOG");
    auto empty = openView();
    EXPECT_EQ(empty->job(), QString());
    EXPECT_EQ(empty->grid()->model()->rowCount(), 0);
    EXPECT_EQ(footer(*empty), (QStringList{"0", "00:00", "00:00", "0.00", "0.00"}));
    EXPECT_EQ(label(*empty, QStringLiteral("lblClient")), QString());
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(JobCostViewTest, ClientLookupPutsItsJobIntoTheBox)
{
    auto v = openView();
    cost::installJobByClientLookup([](QWidget *) { return QStringLiteral("00001005"); });
    v->toolBar()->click(QStringLiteral("CLIENT"));
    cost::installJobByClientLookup(nullptr);
    EXPECT_EQ(v->job(), QStringLiteral("00001005"));
    EXPECT_EQ(label(*v, QStringLiteral("lblClient")), QStringLiteral("O'Brien & Sons"));
}

TEST_F(JobCostViewTest, TheReportPrintsTheSameRowsForOneJobOrAll)
{
    auto v = openView();
    const QString one = print(*v, viewkit::ScopeSelected);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    report::ReportControl &r = v->reportControl();
    EXPECT_EQ(r.reportFileName(), dataDir() + QStringLiteral("Dravick.rpt"));
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Job Cost Report"));
    EXPECT_EQ(r.selectionFormula(), QStringLiteral("{JobLog.JOB} = '00001001'"));
    EXPECT_EQ(r.dataFile(0), v->resultDbPath());
    EXPECT_TRUE(v->resultDbPath().contains(QStringLiteral("~~")));
    EXPECT_EQ(test::lineWith(one, QStringLiteral("Date Range")), QStringLiteral("Date Range: All Dates"));
    EXPECT_EQ(test::lineWith(one, QStringLiteral("Prepress")), QStringLiteral("Labor 01 Prepress 00:00 02:45 $132.00 25.0 $165.00"));
    EXPECT_EQ(test::lineWith(one, QStringLiteral("GLOSS COVER")),
              QStringLiteral("Material 0310 100# GLOSS COVER 1,800 $255.60 30.0 $332.28"));
    EXPECT_EQ(test::lineWith(one, QStringLiteral("Total for job")),
              QStringLiteral("Total for job 00001001 1,800 00:00 06:00 $568.60 $728.98"));
    EXPECT_EQ(one.indexOf(QStringLiteral("00001003")), -1);
    // Only the printed job is priced into the result file.
    {
        auto result = db::Database::open(v->resultDbPath(), db::Database::Mode::Private);
        EXPECT_EQ(result->scalar(QStringLiteral("SELECT COUNT(DISTINCT JOB) FROM Dravick")).toInt(), 1);
    }

    // All jobs: every job with lines, each with its own totals; the same
    // result file is reused.
    const QString file = v->resultDbPath();
    const QString all = print(*v, viewkit::ScopeAll);
    EXPECT_EQ(v->resultDbPath(), file);
    EXPECT_EQ(r.selectionFormula(), QString());
    for (const char *job : {"00001001", "00001003", "00001007", "00001010"})
        EXPECT_NE(all.indexOf(QString::fromLatin1("Total for job ") + QString::fromLatin1(job)), -1) << job;
    EXPECT_EQ(all.indexOf(QStringLiteral("Total for job 00001012")), -1);

    // Cancelled: nothing printed.
    QFile::remove(pdf());
    viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeCancelled); });
    QTest::keyClick(v->grid(), Qt::Key_F5);
    EXPECT_FALSE(QFile::exists(pdf()));
    // The result file goes with the view.
    v.reset();
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
