// A job posted and archived, and a new job saved under its number (the
// archive keeps one row per number, so numbers come back): every figure of
// the new job (job cost, work in process, invoicing, the posting) takes its
// own bookings only, never the archived job's paper, while the shift, time
// clock and productivity figures of the archived job's days stay as they were.
#include "PostingFixture.h"
#include "ShopTest.h"
#include "WidgetDriver.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "reports/cost/JobCostView.h"
#include "reports/cost/WipCostView.h"
#include "reports/cost/WipOverdueView.h"
#include "reports/cost/WipSelectionPanel.h"
#include "shop/DosWriteContext.h"
#include "shop/jobs/JobArchive.h"
#include "shop/jobs/JobStore.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"
#include "shop/productivity/EmplProdStore.h"
#include "shop/productivity/ProductionStore.h"
#include "shop/shift/ShiftStore.h"
#include "viewkit/JobPicker.h"
#include "viewkit/PrintScope.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

using Answer = Prompter::Answer;

class ReusedJobNumber : public test::PostingTest {
protected:
    const QString m_job = QStringLiteral("00001001");
    // The archived job's days: its bookings ran from 19 to 17 days ago.
    shop::DateRange days() const { return {m_clock.today().addDays(-19), m_clock.today().addDays(-17)}; }

    // Every figure the shift, time clock and productivity screens show of
    // the archived job's days, one a line.
    QStringList figuresOfTheDays()
    {
        QStringList out;
        const QString lunch = defaultBreakCode(1);
        for (const QString &empl : shift::employeeNames(db()).keys()) {
            for (QDate d = days().first; d <= days().last; d = d.addDays(1)) {
                const QList<shift::ShiftEntry> entries = shift::shiftEntries(db(), empl, d);
                for (const shift::ShiftEntry &e : entries)
                    out << QStringLiteral("entry %1 %2 %3 %4 %5 %6 %7 %8")
                               .arg(d.toString(Qt::ISODate), empl, e.job, e.code, e.timeIn, e.elapsed)
                               .arg(e.qty.value_or(0))
                               .arg(e.value, 0, 'f', 2);
                const shift::ShiftFigures f = shift::shiftFigures(db(), empl, d, entries, lunch);
                out << QStringLiteral("day %1 %2 %3 %4 %5 %6 %7 %8")
                           .arg(d.toString(Qt::ISODate), empl, f.qtyText(), f.valueText(), f.chargeableText(), f.loggedText(),
                                f.attendedText(), f.efficiencyText());
            }
        }
        for (const shift::SummaryRow &r : shift::summaryShift(db(), QString(), days(), lunch, defaultBreakCode(2)))
            out << QStringLiteral("clock %1 %2 %3 %4 %5 %6 %7")
                       .arg(r.date.toString(Qt::ISODate), r.emplId)
                       .arg(r.chargeableMinutes)
                       .arg(r.loggedMinutes)
                       .arg(r.attendedMinutes())
                       .arg(r.regularMinutes())
                       .arg(r.overtimeMinutes());
        for (const productivity::ProductionRow &r : productivity::ProductionStore::compute(db(), {QStringLiteral("*"), QStringLiteral("*"), days(), m_clock.today()}))
            out << QStringLiteral("production %1 %2 %3 %4 %5").arg(r.deptId, r.emplId).arg(r.totalMinutes).arg(r.chargeHours, 0, 'f', 4).arg(r.variance, 0, 'f', 4);
        for (const QString &empl : shift::employeeNames(db()).keys()) {
            QVariantList params;
            const QString sql = productivity::EmplProdStore::gridSql(empl, days(), &params);
            for (const db::Row &r : db().query(sql, params))
                out << QStringLiteral("hours %1 %2 %3").arg(empl, r.text(QStringLiteral("DATE")), r.text(QStringLiteral("MIN")));
        }
        return out;
    }

    // The job (closed) posted through the Integrated Invoicing face, then archived.
    void postAndArchive()
    {
        auto v = openView(m_job);
        m_prompter.answer(Answer::Yes);
        v->toolBar()->click(QStringLiteral("POST"));
        ASSERT_EQ(m_prompter.messages(), (QStringList{"Job already posted.  Post again?", "Job successfully posted."}));
        m_prompter.clear();
        jobs::JobArchive archive(db());
        ASSERT_TRUE(archive.prepare().ok());
        const jobs::JobArchive::RunResult r = archive.archive({test::jobNo(m_job)}, shop::dosContext());
        ASSERT_TRUE(r.outcome.ok()) << r.outcome.message().toStdString();
        ASSERT_EQ(r.archived, QStringList{m_job});
    }

    // A new open job under the number, due yesterday, for another client,
    // with its own work and paper today: 1:30 of makeready (72.50 an hour:
    // 108.75, retail 141.38 at 30 %) and 3,000 sheets of 20# bond (9.80 a
    // thousand: 29.40, retail 38.22 at 30 %).
    void newJobUnderTheNumber()
    {
        jobs::JobRecord j;
        j.startDate = m_clock.today().addDays(-2);
        j.dueDate = m_clock.today().addDays(-1);
        j.acctNo = QStringLiteral("HARBOR");
        j.acctName = QStringLiteral("Harbor Realty");
        j.prodCode = QStringLiteral("04");
        j.stockNo = QStringLiteral("0101");
        j.description = QStringLiteral("Yard sign riders");
        j.qty = 3000;
        const Outcome saved = jobs::JobStore(db(), state().breakJob()).saveJob(j, test::jobNo(m_job), std::nullopt);
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
        const labour::TimeEntry work{QStringLiteral("05"), m_clock.today(), test::jobNo(m_job), QStringLiteral("02001"),
                                     QStringLiteral("08:00"), QStringLiteral("09:30"), true};
        ASSERT_TRUE(labour::TimeEntryStore(db(), shop::dosContext()).save(work, m_clock.now()).ok());
        const labour::MaterialEntry paper{QStringLiteral("05"), test::jobNo(m_job), QStringLiteral("0101"), QStringLiteral("3000"), true};
        const Outcome booked = labour::MaterialEntryStore(db(), shop::dosContext()).save(paper, m_clock.now());
        ASSERT_TRUE(booked.ok()) << booked.message().toStdString();
    }

    static QStringList shown(const QList<JobCostRow> &rows)
    {
        QStringList out;
        for (const JobCostRow &r : rows)
            out << QStringLiteral("%1 %2 %3 %4").arg(r.key).arg(r.qty.value_or(0)).arg(r.cost, 0, 'f', 2).arg(r.retail.value_or(0), 0, 'f', 2);
        return out;
    }
};

TEST_F(ReusedJobNumber, TheNewJobsFiguresTakeOnlyItsOwnBookingsAndTheDaysOfTheArchivedJobStayAsTheyWere)
{
    const QStringList before = figuresOfTheDays();
    // The archived job's paper on its day: two bookings of 900 sheets of
    // 100# cover by Tom, each 127.80 (142.00 a thousand).
    const QString paperDay = days().first.addDays(1).toString(Qt::ISODate);
    EXPECT_EQ(before.filter(QStringLiteral("entry %1 02 00001001 0310").arg(paperDay)),
              (QStringList{QStringLiteral("entry %1 02 00001001 0310 08:25 00:00 900 127.80").arg(paperDay),
                           QStringLiteral("entry %1 02 00001001 0310 09:40 00:00 900 127.80").arg(paperDay)}));
    // His day's value: 36.25 + 90.63 + 18.13 of press work and the paper.
    EXPECT_EQ(before.filter(QStringLiteral("day %1 02 ").arg(paperDay)),
              QStringList{QStringLiteral("day %1 02 1,800.000 $400.61 02:15 02:15 08:00-10:15 28%, 100%, 0%, 0%").arg(paperDay)});
    EXPECT_EQ(before.filter(QStringLiteral("clock ")).size(), 4);
    EXPECT_EQ(before.filter(QStringLiteral("production ")).size(), 6);
    EXPECT_FALSE(before.filter(QStringLiteral("hours ")).isEmpty());
    ASSERT_NO_FATAL_FAILURE(postAndArchive());
    ASSERT_NO_FATAL_FAILURE(newJobUnderTheNumber());
    const QStringList mine{QStringLiteral("02 0 108.75 141.38"), QStringLiteral("0101 3000 29.40 38.22")};

    // Job Cost and its printed report.
    {
        auto v = test::shownActive<JobCostView>(QSize(900, 560), false);
        test::WidgetDriver::typeInto(v->findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), m_job, true);
        EXPECT_EQ(shown(v->detailRows()), mine);
        EXPECT_NEAR(v->totals().cost, 138.15, 1e-9);
        EXPECT_NEAR(v->totals().retail, 179.60, 1e-9);
        viewkit::installPrintScopeAsker([](auto &&...) { return int(viewkit::ScopeSelected); });
        const QString printed = printFromGrid(*v, path(QStringLiteral("jobcost.pdf"))).join(QLatin1Char('\f'));
        EXPECT_EQ(test::lineWith(printed, QStringLiteral("Total for job")), QStringLiteral("Total for job 00001001 3,000 00:00 01:30 $138.15 $179.60"));
        EXPECT_EQ(printed.indexOf(QStringLiteral("GLOSS COVER")), -1);
    }

    // Work in process: the job's summary and detail rows.
    {
        auto v = test::shownActive<WipCostView>(QSize(1280, 700));
        WipSelectionPanel *p = v->selectionPanel();
        choose(p, 0, p->optDates[0]); // all dates
        QTest::mouseClick(p->btnApply, Qt::LeftButton);
        auto *sum = v->gridModel();
        int row = -1;
        for (int r = 0; r < sum->rowCount(); ++r)
            if (sum->value(r, QStringLiteral("JOB")).toString() == m_job)
                row = r;
        ASSERT_GE(row, 0);
        EXPECT_NEAR(sum->value(row, QStringLiteral("TOTMATLCOST")).toDouble(), 29.40, 1e-9);
        EXPECT_NEAR(sum->value(row, QStringLiteral("TOTLABORCOST")).toDouble(), 108.75, 1e-9);
        EXPECT_NEAR(sum->value(row, QStringLiteral("TOTCOST")).toDouble(), 138.15, 1e-9);
        EXPECT_NEAR(sum->value(row, QStringLiteral("TOTRETAIL")).toDouble(), 179.60, 1e-9);
        auto *detail = v->detailGrid()->gridModel();
        QStringList keys;
        for (int d = 0; d < detail->rowCount(); ++d)
            if (detail->value(d, QStringLiteral("JOB")).toString() == m_job)
                keys << detail->value(d, QStringLiteral("KEY")).toString();
        EXPECT_EQ(keys, (QStringList{"0101", "02"}));
    }

    // Overdue work in process: the new job started today, at its own first booking.
    {
        auto v = test::shownActive<WipOverdueView>(QSize(1200, 640));
        WipSelectionPanel *p = v->selectionPanel();
        choose(p, 0, p->optDates[0]);
        QTest::mouseClick(p->btnApply, Qt::LeftButton);
        auto *m = v->gridModel();
        QStringList rows;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, QStringLiteral("JOB")).toString() == m_job)
                rows << m->index(r, 2).data().toString() + QLatin1Char(' ') + m->value(r, QStringLiteral("LASTLOCN")).toString();
        EXPECT_EQ(rows, QStringList{QStringLiteral("08/27/07 8:00 am Press, Makeready")});
    }

    // Integrated Invoicing, and its posting: the new job's rows, its own
    // days and client, in place of the archived job's posted rows.
    {
        auto v = openView(m_job);
        EXPECT_EQ(shown(v->detailRows()), mine);
        EXPECT_NEAR(v->totals().cost, 138.15, 1e-9);
        v->toolBar()->click(QStringLiteral("POST"));
        EXPECT_EQ(m_prompter.messages(), QStringList{"Job successfully posted."});
        QStringList posted;
        for (const db::Row &r : postedRows(m_job))
            posted << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                          .arg(r.text("DEPT_STOCK"), r.text("ACCTNO"), r.date("DATE_START").toString(Qt::ISODate),
                               r.date("DATE_END").toString(Qt::ISODate))
                          .arg(r.number("QTY"))
                          .arg(r.number("COST"), 0, 'f', 2)
                          .arg(r.number("RETAIL"), 0, 'f', 2);
        EXPECT_EQ(posted, (QStringList{"0101 HARBOR 2007-08-27 2007-08-27 3000 29.40 38.22", "02 HARBOR 2007-08-27 2007-08-27 0 108.75 141.38"}));
    }

    // The shift, time clock and productivity figures of the archived job's
    // days: as before, its paper still in Tom's day.
    EXPECT_EQ(figuresOfTheDays(), before);
}

} // namespace
