// The work-in-process selection panel driven as a user drives it: its
// defaults, the labels that sum each row up, the job boxes' keys, the checks
// and swaps when a row closes, and the two formula texts the reports get.
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "shop/cost/WipCriteria.h"
#include "reports/cost/WipSelectionPanel.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

// Each test opens a fresh panel and drives it with Qt Test clicks and keys, then reads back both
// the widgets (labels, boxes, visibility, focus) and the WipCriteria the panel builds. A row's
// selector button btnSel[i] opens that row's choice panel on one click and closes it on the next.
// Closing is when the summary label is rewritten and a backwards range is swapped. The formula
// test needs no panel: it fills WipCriteria by hand and compares dateRangeText, criteriaText and
// the Criteria formula from wipFormulas.
class WipPanel : public test::ServicesTest {
protected:
    // The panel is shown and made active so that the isVisible and hasFocus checks below read a
    // live window.
    static std::unique_ptr<WipSelectionPanel> openPanel() { return test::shownActive<WipSelectionPanel>(QSize(600, 220)); }
};

TEST_F(WipPanel, OpensOnTheDefaultsAndResetRestoresThem)
{
    auto p = openPanel();
    const WipCriteria c = p->criteria();
    EXPECT_TRUE(c.dateRange);
    // Both ends of the default range are the same day, so the label shows one date, 08/27/2007,
    // not a "From ... to" text.
    EXPECT_EQ(c.first, QDate(2007, 8, 27));
    EXPECT_EQ(c.last, QDate(2007, 8, 27));
    EXPECT_EQ(c.sort, WipCriteria::ByDate);
    EXPECT_EQ(c.status, WipCriteria::Open);
    EXPECT_FALSE(c.jobRange);
    EXPECT_EQ(p->lblDates->text(), QStringLiteral("08/27/2007"));
    EXPECT_EQ(p->lblSort->text(), QStringLiteral("Date"));
    EXPECT_EQ(p->lblStatus->text(), QStringLiteral("Open"));
    EXPECT_EQ(p->lblJobs->text(), QStringLiteral("All Jobs"));
    // Without a job range the first box still holds eight zeros, but it is disabled.
    EXPECT_EQ(p->txtJob[0]->text(), QStringLiteral("00000000"));
    EXPECT_FALSE(p->txtJob[0]->isEnabled());
    // wipFormulas gives the date range formula at index 0 and the criteria formula at index 1.
    EXPECT_EQ(report::formulaText(wipFormulas(c)[1]),
              QStringLiteral("Criteria= 'This Report Includes: Open Jobs, Sorted by Date and for All Jobs'"));
    EXPECT_EQ(report::formulaText(wipFormulas(c)[0]), QStringLiteral("DateRange= 'Date Range: 08/27/2007 to 08/27/2007'"));

    // Changes, then Reset.
    QTest::mouseClick(p->btnSel[2], Qt::LeftButton);
    EXPECT_TRUE(p->pnlStatus->isVisible());
    EXPECT_FALSE(p->lblStatus->isVisible());
    QTest::mouseClick(p->optStatus[2], Qt::LeftButton);
    QTest::mouseClick(p->btnSel[2], Qt::LeftButton);
    EXPECT_FALSE(p->pnlStatus->isVisible());
    // The panel's label reads "Open and Closed", while the criteria text for the same status reads
    // "Open & Closed".
    EXPECT_EQ(p->lblStatus->text(), QStringLiteral("Open and Closed"));
    QTest::mouseClick(p->btnSel[0], Qt::LeftButton);
    QTest::mouseClick(p->optDates[0], Qt::LeftButton);
    EXPECT_EQ(p->lblDates->text(), QStringLiteral("All Dates"));
    // Choosing All Dates disables the date boxes.
    EXPECT_FALSE(p->txtDate[0]->isEnabled());
    // Reset brings back both the criteria and the labels that sum them up.
    QTest::mouseClick(p->btnReset, Qt::LeftButton);
    EXPECT_EQ(p->criteria().status, WipCriteria::Open);
    EXPECT_TRUE(p->criteria().dateRange);
    EXPECT_EQ(p->lblStatus->text(), QStringLiteral("Open"));
    EXPECT_EQ(p->lblDates->text(), QStringLiteral("08/27/2007"));
}

TEST_F(WipPanel, FormulaTextsFollowTheChoices)
{
    // The expected texts show status 0, 1 and 2 as Open, Closed and Open & Closed, and sort 0 and
    // 1 as Date and Job Number. A job range with equal ends reads "for Job ... only".
    const struct {
        int status, sort;
        bool dates, jobs;
        const char *firstJob, *lastJob;
        const char *dateText, *criteria;
    } cases[] = {
        {0, 1, true, true, "00000100", "00000150", "Date Range: 08/01/2007 to 08/31/2007",
         "This Report Includes: Open Jobs, Sorted by Job Number and Jobs from 00000100 to 00000150"},
        {1, 0, false, true, "00000123", "00000123", "Date Range: All Dates",
         "This Report Includes: Closed Jobs, Sorted by Date and for Job 00000123 only"},
        {2, 0, false, false, "", "", "Date Range: All Dates",
         "This Report Includes: Open & Closed Jobs, Sorted by Date and for All Jobs"},
    };
    for (const auto &k : cases) {
        WipCriteria c;
        c.status = k.status;
        c.sort = k.sort;
        c.dateRange = k.dates;
        // The dates are set even when dateRange is false, so the last two cases check that "All
        // Dates" ignores them.
        c.first = QDate(2007, 8, 1);
        c.last = QDate(2007, 8, 31);
        c.jobRange = k.jobs;
        c.firstJob = QString::fromLatin1(k.firstJob);
        c.lastJob = QString::fromLatin1(k.lastJob);
        EXPECT_EQ(c.dateRangeText(), QString::fromLatin1(k.dateText));
        EXPECT_EQ(c.criteriaText(), QString::fromLatin1(k.criteria));
        EXPECT_EQ(report::formulaText(wipFormulas(c)[1]), QStringLiteral("Criteria= '") + QString::fromLatin1(k.criteria) + QLatin1Char('\''));
    }
}

TEST_F(WipPanel, JobBoxesTakeDigitsOnlyAndPadToEightOnLeaving)
{
    auto p = openPanel();
    QTest::mouseClick(p->btnSel[3], Qt::LeftButton);
    QTest::mouseClick(p->optJobs[1], Qt::LeftButton);
    ASSERT_TRUE(p->txtJob[0]->isEnabled());
    p->txtJob[0]->setFocus();
    p->txtJob[0]->selectAll();
    // The 'x' is refused, and the Ctrl+V paste leaves the box at "12".
    QTest::keyClicks(p->txtJob[0], QStringLiteral("1x2"));
    QTest::keyClick(p->txtJob[0], Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(p->txtJob[0]->text(), QStringLiteral("12"));
    // Enter in the first box moves on without checking.
    QTest::keyClick(p->txtJob[0], Qt::Key_Return);
    EXPECT_TRUE(p->txtJob[1]->hasFocus());
    // Leaving the box pads 12 with zeros to eight digits: 00000012.
    EXPECT_EQ(p->txtJob[0]->text(), QStringLiteral("00000012"));

    // Enter in the second with 0 there: beep, the panel stays open, focus kept.
    p->txtJob[1]->selectAll();
    QTest::keyClick(p->txtJob[1], Qt::Key_Delete);
    QTest::keyClick(p->txtJob[1], Qt::Key_Return);
    EXPECT_TRUE(p->pnlJobs->isVisible());
    EXPECT_TRUE(p->btnSel[3]->isChecked());
    EXPECT_TRUE(p->txtJob[1]->hasFocus());

    // A range typed backwards is swapped when the row closes.
    QTest::keyClicks(p->txtJob[1], QStringLiteral("5"));
    QTest::keyClick(p->txtJob[1], Qt::Key_Return);
    // The range closes with 00000012 to 00000005. Because the first end is larger, the ends are
    // swapped and the first becomes 00000005.
    EXPECT_FALSE(p->pnlJobs->isVisible());
    EXPECT_FALSE(p->btnSel[3]->isChecked());
    EXPECT_EQ(p->txtJob[0]->text(), QStringLiteral("00000005"));
    EXPECT_EQ(p->txtJob[1]->text(), QStringLiteral("00000012"));
    EXPECT_EQ(p->lblJobs->text(), QStringLiteral("From 00000005 to 00000012"));
    EXPECT_EQ(p->criteria().firstJob, QStringLiteral("00000005"));
}

TEST_F(WipPanel, ADateRangeGivenBackwardsIsSwappedWhenItsRowMoves)
{
    auto p = openPanel();
    QTest::mouseClick(p->btnSel[0], Qt::LeftButton);
    p->txtDate[0]->setDate(QDate(2007, 8, 31));
    p->txtDate[1]->setDate(QDate(2007, 8, 1));
    // The second click closes the dates row. Since 08/31 comes after 08/01, the boxes are swapped
    // before the label is built.
    QTest::mouseClick(p->btnSel[0], Qt::LeftButton);
    EXPECT_EQ(p->txtDate[0]->date(), QDate(2007, 8, 1));
    EXPECT_EQ(p->txtDate[1]->date(), QDate(2007, 8, 31));
    EXPECT_EQ(p->lblDates->text(), QStringLiteral("From 08/01/2007 to 08/31/2007"));
    EXPECT_TRUE(p->lblDates->isVisible());
}

} // namespace
