// A job with a paper booking deleted in Order Entry, and a new job saved
// under its number: the delete takes what deleting each of its lines takes
// (their transactions, their employees' minutes, in the database and in the
// DOS files), so the new job starts at nothing. Its job cost and work in
// process hold no paper of the deleted job, a refresh from the DOS files
// brings none back, and its posting writes no row of it.
#include "DosMinutes.h"
#include "PostingFixture.h"
#include "ShopTest.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "dos/files/DosFile.h"
#include "dos/files/DosFormat.h"
#include "dos/files/HeaderFile.h"
#include "dos/files/JobRegister.h"
#include "dos/files/SaveJournal.h"
#include "dos/load/PeriodicLoads.h"
#include "jobs/JobEntryView.h"
#include "reports/cost/JobCostView.h"
#include "reports/cost/WipCostView.h"
#include "reports/cost/WipSelectionPanel.h"
#include "shop/DosWriteContext.h"
#include "shop/jobs/JobStore.h"
#include "shop/labour/MaterialEntryStore.h"
#include "shop/labour/TimeEntryStore.h"
#include "viewkit/JobPicker.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

using Answer = Prompter::Answer;

class DeletedJobNumber : public test::PostingTest {
protected:
    const QString m_job = QStringLiteral("00001013");

    void SetUp() override
    {
        PostingTest::SetUp();
        compatible();
        // The shop's job register as the program writes it.
        QList<QByteArray> jobs;
        for (const db::Row &r : db().query(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB")))
            jobs << dos::jobLogRecordOf(r, QStringLiteral("Job.log"));
        dos::DosFile f(dosDir() + QStringLiteral("Job.log"));
        dos::appendCounted(f, dos::kJobLogLength, jobs, dos::lastRecordCodec(dos::kJobLogLength), true);
    }

    // A job saved as Order Entry saves it in compatible mode: its row and
    // its record in the job register, in one save.
    void saveJob(const QString &acct, const QString &name, const QString &desc)
    {
        jobs::JobRecord j;
        j.startDate = m_clock.today();
        j.dueDate = m_clock.today().addDays(5);
        j.acctNo = acct;
        j.acctName = name;
        j.prodCode = QStringLiteral("04");
        j.stockNo = QStringLiteral("0205");
        j.description = desc;
        j.qty = 2000;
        const dos::Context ctx = shop::dosContext().on(db());
        const Outcome saved = dos::SaveJournal::save(ctx, [&](dos::SaveJournal &journal) {
            qint64 rid = -1;
            if (const Outcome o = jobs::JobStore::writeJob(db(), j, test::jobNo(m_job), std::nullopt, state().breakJob(), &rid); !o.ok())
                return o;
            return journal.run([&] { return jobs::JobStore::writeJobToDos(db(), rid, ctx); });
        });
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }

    // What the job's bookings leave in each store, one a line: its
    // transactions, its lines, Lee's (05) minutes of the day in the database
    // and in his minutes file, and the job's lines in the day files.
    QStringList traces()
    {
        QStringList out;
        for (const db::Row &r : db().query(QStringLiteral("SELECT OPCODE, MATLCODE, QTY FROM MODA WHERE JOB = ? ORDER BY ID"), {m_job}))
            out << QStringLiteral("MODA %1 %2 %3").arg(r.text("OPCODE"), r.text("MATLCODE"), r.text("QTY"));
        for (const db::Row &r : db().query(QStringLiteral("SELECT CODE FROM JOB WHERE JOB = ? ORDER BY ID"), {m_job}))
            out << QStringLiteral("JOB %1").arg(r.text("CODE"));
        out << QStringLiteral("EMPL_SUMMARY 05 %1")
                   .arg(db().scalar(QStringLiteral("SELECT COALESCE(SUM(MINUTES), 0) FROM EMPL_SUMMARY WHERE EmplNo = '05' "
                                                   "AND DATE >= ? AND DATE < ?"),
                                    {m_clock.today(), m_clock.today().addDays(1)})
                            .toInt());
        const QMap<QString, double> file = test::minutesFileDays(dosDir());
        out << QStringLiteral("0505.emp %1").arg(file.value(QStringLiteral("05|") + m_clock.today().toString(Qt::ISODate)));
        for (const QString &n : QDir(dosDir()).entryList({QStringLiteral("moda*"), QStringLiteral("MODA*")}, QDir::Files)) {
            QFile f(dosDir() + n);
            if (f.open(QIODevice::ReadOnly))
                for (const QByteArray &line : f.readAll().split('\n'))
                    if (line.contains(m_job.toLatin1()))
                        out << n + QLatin1Char(' ') + QString::fromLatin1(line.trimmed());
        }
        return out;
    }

    // The job's material rows as Job Cost shows them.
    QStringList jobCostMaterial()
    {
        auto v = test::shownActive<JobCostView>(QSize(900, 560), false);
        test::WidgetDriver::typeInto(v->findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), m_job, true);
        QStringList out;
        for (const JobCostRow &r : v->detailRows())
            if (!r.labour)
                out << QStringLiteral("%1 %2 %3 %4").arg(r.key, r.descr).arg(r.qty.value_or(0)).arg(r.cost, 0, 'f', 2);
        return out;
    }

    // The job's material cost in Work in Process (all dates), or -1 when it is not listed.
    double wipMaterial()
    {
        auto v = test::shownActive<WipCostView>(QSize(1280, 700));
        WipSelectionPanel *p = v->selectionPanel();
        choose(p, 0, p->optDates[0]);
        QTest::mouseClick(p->btnApply, Qt::LeftButton);
        auto *sum = v->gridModel();
        for (int r = 0; r < sum->rowCount(); ++r)
            if (sum->value(r, QStringLiteral("JOB")).toString() == m_job)
                return sum->value(r, QStringLiteral("TOTMATLCOST")).toDouble();
        return -1;
    }
};

TEST_F(DeletedJobNumber, ANewJobOfADeletedJobsNumberStartsAtNothingInEveryStore)
{
    const QStringList before = traces();
    ASSERT_NO_FATAL_FAILURE(saveJob(QStringLiteral("HARBOR"), QStringLiteral("Harbor Realty"), QStringLiteral("Open house postcards")));
    // Lee's hour and a half of makeready and 2,000 sheets of 80# gloss
    // text (96.00 a thousand: 192.00), booked on the Time Card.
    const labour::TimeEntry work{QStringLiteral("05"), m_clock.today(), test::jobNo(m_job), QStringLiteral("02001"),
                                 QStringLiteral("08:00"), QStringLiteral("09:30"), true};
    const Outcome worked = labour::TimeEntryStore(db(), shop::dosContext()).save(work, m_clock.now());
    ASSERT_TRUE(worked.ok()) << worked.message().toStdString();
    const labour::MaterialEntry paper{QStringLiteral("05"), test::jobNo(m_job), QStringLiteral("0205"), QStringLiteral("2000"), true};
    const Outcome booked = labour::MaterialEntryStore(db(), shop::dosContext()).save(paper, m_clock.now());
    ASSERT_TRUE(booked.ok()) << booked.message().toStdString();
    ASSERT_EQ(jobCostMaterial(), QStringList{QStringLiteral("0205 80# GLOSS TEXT 2000 192.00")});
    ASSERT_NE(traces(), before);

    // Deleted in Order Entry: the question says what goes with the job.
    {
        auto *v = new jobs::JobEntryView;
        test::WidgetDriver::show(v, QSize(760, 560));
        test::WidgetDriver::key(v, Qt::Key_End);
        ASSERT_EQ(test::WidgetDriver::label(v, QStringLiteral("lblJobNo")), m_job);
        m_prompter.answer(Answer::Yes);
        test::WidgetDriver::key(v, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(m_prompter.lastMessage(),
                  QStringLiteral("Choose Yes to delete the current record or No to exit.\n\nJob 00001013 (Harbor Realty, Open house "
                                 "postcards)\nIts 1 labour line and 1 material booking are deleted with it."));
        EXPECT_EQ(test::WidgetDriver::label(v, QStringLiteral("lblJobNo")), QStringLiteral("00001001"));
        delete v;
    }
    EXPECT_EQ(traces(), before) << "the transactions, the minutes and the day lines went with the job";
    EXPECT_TRUE(test::minutesAgainstDayFiles(dosDir()).isEmpty()) << test::minutesAgainstDayFiles(dosDir()).join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(dosDir() + m_job + QStringLiteral(".dat")));

    // A new job of the number, for another client; a refresh from the DOS
    // files brings nothing of the old one back.
    ASSERT_NO_FATAL_FAILURE(saveJob(QStringLiteral("CITYLIB"), QStringLiteral("City Library"), QStringLiteral("Reading list bookmarks")));
    const dosimport::RefreshRun run = dosimport::runPeriodicLoads(state().dbPath, dosDir(), m_clock.today(), true);
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    EXPECT_EQ(traces(), before);

    // Its own work: Pat's hour of cutting (36.00 an hour).
    const labour::TimeEntry cutting{QStringLiteral("06"), m_clock.today(), test::jobNo(m_job), QStringLiteral("03001"),
                                    QStringLiteral("10:00"), QStringLiteral("11:00"), true};
    ASSERT_TRUE(labour::TimeEntryStore(db(), shop::dosContext()).save(cutting, m_clock.now()).ok());
    EXPECT_EQ(jobCostMaterial(), QStringList());
    EXPECT_EQ(wipMaterial(), 0.0);
    // Posted: its own labour, no row of the deleted job's paper.
    {
        auto v = openView(m_job);
        v->toolBar()->click(QStringLiteral("POST"));
        EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Job successfully posted."));
        QStringList posted;
        for (const db::Row &r : postedRows(m_job))
            posted << QStringLiteral("%1 %2 %3").arg(r.text("DEPT_STOCK"), r.text("ACCTNO")).arg(r.number("COST"), 0, 'f', 2);
        EXPECT_EQ(posted, QStringList{QStringLiteral("03 CITYLIB 36.00")});
    }
}

} // namespace
