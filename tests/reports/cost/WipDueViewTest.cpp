// The overdue work in process on the sample shop: what the first build
// shows, the choices of the panel applied, the rows of a job's last working
// day, and the report read back from the printed PDF.
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "database/Messages.h"
#include "shop/cost/WipDueStore.h"
#include "reports/cost/WipSelectionPanel.h"
#include "reports/cost/WipOverdueView.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QRadioButton>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QDateEdit>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

class WipDue : public test::CostViewTest {
protected:
    static std::unique_ptr<WipOverdueView> openView() { return test::shownActive<WipOverdueView>(QSize(1200, 640)); }

    static QStringList rows(WipOverdueView &v)
    {
        QStringList out;
        auto *m = v.gridModel();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, QStringLiteral("JOB")).toString() + QLatin1Char(' ') + m->value(r, QStringLiteral("LASTLOCN")).toString()
                    + QLatin1Char(' ') + m->value(r, QStringLiteral("EMPLID")).toString();
        return out;
    }

    QString print(WipOverdueView &v) { return printFromGrid(v, path(QStringLiteral("due.pdf"))).join(QStringLiteral("\f")); }
};

TEST_F(WipDue, OpensOnTodaysOrdersAndListsOverdueWorkWhenAllDatesAreApplied)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(v->windowTitle(), QStringLiteral("WIP - Overdue"));
    EXPECT_EQ(v->helpContext(), 27);
    // No job was ordered today: the first build lists nothing.
    EXPECT_EQ(v->gridModel()->rowCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(v->resultDbPath()));
    EXPECT_EQ(m_shell.log.mid(0, 4), (QStringList{"min:1", "max:4", "status:Creating result file...", "progress:1"}));
    EXPECT_EQ(m_shell.log.mid(m_shell.log.size() - 2), (QStringList{"status:", "progress:0"}));
    EXPECT_EQ(v->gridModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Due\nDate"));
    EXPECT_EQ(v->gridModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Order\nDate"));
    EXPECT_EQ(v->gridModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Actual Start\nDate/Time"));
    EXPECT_EQ(v->gridModel()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Late\nDays"));

    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    // Nothing changes before Apply.
    EXPECT_EQ(v->gridModel()->rowCount(), 0);
    m_shell.log.clear();
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    EXPECT_EQ(m_shell.log, (QStringList{"min:1", "max:2", "status:Deleting table...", "progress:1",
                                        "status:Retrieving Relevant Jobs...", "progress:2", "status:", "progress:0"}));
    // The one open job due by today that has been worked on: job 1005, due
    // yesterday, last worked on by Dana on two press operations.
    EXPECT_EQ(rows(*v), (QStringList{"00001005 Press, Makeready 03", "00001005 Press, Press run 03"}));
    auto shown = [&](int col) { return v->gridModel()->index(0, col).data().toString(); };
    EXPECT_EQ(shown(0), QStringLiteral("08/26/2007"));
    EXPECT_EQ(shown(1), QStringLiteral("08/19/2007"));
    EXPECT_EQ(shown(2), QStringLiteral("08/22/07 8:00 am"));
    EXPECT_EQ(shown(3), QStringLiteral("1"));
    EXPECT_EQ(shown(10), QStringLiteral("Dana O'Neil"));
}

TEST_F(WipDue, StatusRangesAndSortReachTheWholeList)
{
    auto v = openView();
    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    // Both: the closed jobs are listed too, each with the places of its last day.
    choose(p, 2, p->optStatus[2]);
    choose(p, 1, p->optSort[1]);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    EXPECT_EQ(rows(*v), (QStringList{"00001001 Bindery, Cutting 06", "00001002 Shipping, Packing and delivery 04",
                                     "00001005 Press, Makeready 03", "00001005 Press, Press run 03"}));
    EXPECT_EQ(v->gridModel()->value(0, QStringLiteral("LATEDAYS")).toInt(), 10);

    // Closed only, within a job range.
    choose(p, 2, p->optStatus[1]);
    QTest::mouseClick(p->btnSel[3], Qt::LeftButton);
    QTest::mouseClick(p->optJobs[1], Qt::LeftButton);
    p->txtJob[0]->setText(QStringLiteral("1002"));
    p->txtJob[1]->setText(QStringLiteral("1009"));
    QTest::mouseClick(p->btnSel[3], Qt::LeftButton);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    EXPECT_EQ(rows(*v), (QStringList{"00001002 Shipping, Packing and delivery 04"}));
}

TEST_F(WipDue, LunchBreaksAndCodesThatAreNoOperationDoNotMakeAJobOverdueWork)
{
    // Job 1004 (due in two days) is made due last week: its last day's work
    // is ordinary. A lunch booked later under the job does not move its last
    // day; a job with only lunch booked is not listed.
    db().exec(QStringLiteral("UPDATE JOBLOG SET DUEDATE = ? WHERE JOB IN ('00001004', '00001009')"), {QDate(2007, 8, 20)});
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES (?,?,?,?,?,?,?)"),
              {QDate(2007, 8, 27), QStringLiteral("06"), QTime(12, 0), QTime(12, 30), QStringLiteral("00:30"), QStringLiteral("00001004"),
               QStringLiteral("88887")});
    db().exec(QStringLiteral("INSERT INTO MODA (DATE, EMPLID, LOGINTIME, LOGOUTTIME, ELAPSED, JOB, OPCODE) VALUES (?,?,?,?,?,?,?)"),
              {QDate(2007, 8, 27), QStringLiteral("06"), QTime(12, 0), QTime(12, 30), QStringLiteral("00:30"), QStringLiteral("00001009"),
               QStringLiteral("88887")});
    auto v = openView();
    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    QStringList jobs;
    for (int r = 0; r < v->gridModel()->rowCount(); ++r)
        jobs << v->gridModel()->value(r, QStringLiteral("JOB")).toString() + QLatin1Char(' ')
                    + v->gridModel()->value(r, QStringLiteral("LASTLOCN")).toString();
    EXPECT_EQ(jobs, (QStringList{"00001004 Bindery, Cutting", "00001005 Press, Makeready", "00001005 Press, Press run"}));
}

TEST_F(WipDue, PrintsTheLastAppliedChoicesAndRows)
{
    auto v = openView();
    WipSelectionPanel *p = v->selectionPanel();
    choose(p, 0, p->optDates[0]);
    QTest::mouseClick(p->btnApply, Qt::LeftButton);
    // A choice made after the Apply reaches neither rows nor texts.
    choose(p, 2, p->optStatus[1]);
    const QString text = print(*v);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_TRUE(text.contains(QStringLiteral("Work In Process - Overdue"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Date Range: All Dates")));
    EXPECT_TRUE(text.contains(QStringLiteral("This Report Includes: Open Jobs, Sorted by Date and for All Jobs")));
    EXPECT_TRUE(text.contains(QStringLiteral("00001005")));
    EXPECT_TRUE(text.contains(QStringLiteral("Press, Press run")));
    EXPECT_TRUE(text.contains(QStringLiteral("2 overdue lines listed")));
    EXPECT_EQ(v->reportControl().windowTitle(), QStringLiteral("Work In Process - Overdue"));
}

TEST_F(WipDue, FaceToolsSwitchBetweenFormAndGridAndBack)
{
    auto v = openView();
    QFrame *header = v->findChild<QFrame *>(QStringLiteral("pnlHeader"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(v->toolBar()->isChecked(QStringLiteral("BYJOB")));
    v->toolBar()->click(QStringLiteral("BYCUST"));
    EXPECT_FALSE(header->isVisible());
    EXPECT_TRUE(v->grid()->isVisible());
    v->toolBar()->click(QStringLiteral("BYJOB"));
    EXPECT_TRUE(header->isVisible());
    EXPECT_TRUE(v->grid()->isVisible());
}

TEST_F(WipDue, ClosingTheViewDeletesItsResultFile)
{
    auto v = openView();
    const QString file = v->resultDbPath();
    ASSERT_TRUE(QFileInfo::exists(file));
    QTest::mouseClick(v->selectionPanel()->btnApply, Qt::LeftButton);
    EXPECT_EQ(v->resultDbPath(), file);
    v.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
}

} // namespace
