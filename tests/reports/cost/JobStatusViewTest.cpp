// The job status view, its location report and the selection dialog with
// its status report, on the sample shop.
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "viewkit/JobPicker.h"
#include "reports/cost/StatusReportComponent.h"
#include "reports/cost/JobStatusView.h"
#include "reports/cost/JobStatusReportDialog.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"

#include <QFile>
#include "viewkit/ToolbarLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

// Fixture for the job status view, opened at 800 x 520.
class JobStatus : public test::CostViewTest {
protected:
    static std::unique_ptr<JobStatusView> openView() { return test::shownActive<JobStatusView>(QSize(800, 520)); }
    static void typeJob(JobStatusView &v, const QString &keys)
    {
        // The job is typed into the job picker named cboJob2.
        test::WidgetDriver::typeInto(v.findChild<viewkit::JobPicker *>(QStringLiteral("cboJob2")), keys, true);
    }
    QString pdf() const { return path(QStringLiteral("status.pdf")); }
};

TEST_F(JobStatus, ShowsTheLastLabourEntryAndTheOperationOpenNow)
{
    auto v = openView();
    // The view opens on the first job, 00001001.
    EXPECT_EQ(v->job(), QStringLiteral("00001001"));
    typeJob(*v, QStringLiteral("1007"));
    // The fields are date, start, end, elapsed (hh:mm), department and operation: 10:00 to 11:30
    // gives 01:30.
    EXPECT_EQ(v->completed(), (QStringList{"08/27/2007", "10:00", "11:30", "01:30", "Bindery", "Cutting"}));
    // An operation still open has no end and no elapsed time, so both show "---".
    EXPECT_EQ(v->inProcess(), (QStringList{"08/27/2007", "13:00", "---", "---", "Bindery", "Cutting"}));
    // A step of -1 moves back one labour entry: 08:00 to 10:00 gives 02:00.
    v->stepCompleted(-1);
    EXPECT_EQ(v->completed(), (QStringList{"08/27/2007", "08:00", "10:00", "02:00", "Press", "Press run"}));
    v->stepCompleted(-10);
    EXPECT_EQ(v->completed().at(0), QStringLiteral("08/24/2007"));

    // No open operation; no labour; a job the register lacks.
    typeJob(*v, QStringLiteral("1005"));
    // Job 1005 has no open operation, so all six fields show "---".
    EXPECT_EQ(v->inProcess(), QStringList(6, QStringLiteral("---")));
    typeJob(*v, QStringLiteral("1012"));
    // Job 1012 has no labour entry, so the completed side is six empty strings rather than "---".
    EXPECT_EQ(v->completed(), QStringList(6, QString()));
    // The grid face shows the real status.
    typeJob(*v, QStringLiteral("1001"));
    // BYCUST switches to the grid face, whose column 6 gives job 1001's status.
    v->toolBar()->click(QStringLiteral("BYCUST"));
    EXPECT_TRUE(v->grid()->isVisible());
    EXPECT_EQ(v->grid()->model()->index(0, 6).data().toString(), QStringLiteral("Closed"));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(JobStatus, MissingNamesShowEmptyAndTheLatestDayWinsInProcess)
{
    // Department 03 and its operation 001 lose their names.
    db().exec("UPDATE DEPTS SET DEPT = NULL WHERE DEPTID = '03'");
    db().exec("UPDATE OPN SET \"DESC\" = NULL WHERE DEPTID = '03' AND OPN = '001'");
    // Two more open operations for job 1007 in department 02: one on 08/27 at 07:40 and one on
    // 08/24 at 06:00; times are stored on the 1899-12-30 date.
    db().exec("INSERT INTO WIP_OPN (JOB, EMPLID, TERMID, DATE, DEPTID, OPN, STARTTIME) VALUES "
              "('00001007','02','2','2007-08-27 00:00:00','02','002','1899-12-30 07:40:00'),"
              "('00001007','02','2','2007-08-24 00:00:00','02','001','1899-12-30 06:00:00')");
    auto v = openView();
    typeJob(*v, QStringLiteral("1007"));
    EXPECT_EQ(v->completed(), (QStringList{"08/27/2007", "10:00", "11:30", "01:30", "", ""}));
    // The earliest start of the latest day.
    EXPECT_EQ(v->inProcess(), (QStringList{"08/27/2007", "07:40", "---", "---", "Press", "Press run"}));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(JobStatus, TheLocationReportListsEveryOpenJobWithWhereItStands)
{
    auto v = openView();
    // Removes any earlier PDF so the checks below read this run's output.
    QFile::remove(pdf());
    v->reportControl().printer()->setOutputFileName(pdf());
    // The function keys go to the focused grid.
    v->grid()->setFocus();
    test::WidgetDriver::press(Qt::Key_F4);
    test::WidgetDriver::press(Qt::Key_F5);
    EXPECT_EQ(m_prompter.messages(), QStringList());
    // resultDbPath is the database the location report reads, holding the JOBSTAT table.
    const QString file = v->resultDbPath();
    ASSERT_TRUE(QFile::exists(file));
    auto result = db::Database::open(file, db::Database::Mode::Private);
    QStringList jobs;
    for (const db::Row &r : result->query("SELECT JOB FROM JOBSTAT ORDER BY JOB"))
        jobs << r.text("JOB");
    // Every open job, also those without a labour entry yet (1009, 1011, 1012).
    EXPECT_EQ(jobs, this->jobs(QStringLiteral("WHERE STATUS = 0 ORDER BY JOB")));
    EXPECT_EQ(jobs, (QStringList{"00001003", "00001004", "00001005", "00001006", "00001007", "00001008", "00001009", "00001010",
                                 "00001011", "00001012"}));
    const auto row = result->first("SELECT * FROM JOBSTAT WHERE JOB = '00001005'");
    // Job 1005 has no open operation, so its second date and time-out are "---", while DEPT1 comes
    // from its last labour entry.
    EXPECT_EQ(row->text("DATE2"), QStringLiteral("---"));
    EXPECT_EQ(row->text("TIMEOUT2"), QStringLiteral("---"));
    EXPECT_EQ(row->text("DEPT1"), QStringLiteral("Press"));
    result.reset();
    EXPECT_EQ(v->reportControl().reportFileName(), dataDir() + QStringLiteral("JobStatus.rpt"));
    EXPECT_EQ(v->reportControl().windowTitle(), QStringLiteral("Job Status Location Report"));
    const QString p = test::pdfPages(pdf()).join('\f');
    EXPECT_NE(test::lineWith(p, QStringLiteral("00001010")).indexOf(QStringLiteral("Design and layout")), -1);
    EXPECT_EQ(test::lineWith(p, QStringLiteral("open jobs")), QStringLiteral("10 open jobs"));
    // A job with no labour entry says so in words; its open operation side stays "---".
    EXPECT_NE(test::lineWith(p, QStringLiteral("00001012")).indexOf(QStringLiteral("Not started")), -1) << p.toStdString();

    // One open job: counted in the singular.
    db().exec("UPDATE JOBLOG SET STATUS = 1 WHERE JOB <> '00001012'");
    test::WidgetDriver::press(Qt::Key_F5);
    const QString one = test::pdfPages(pdf()).join('\f');
    EXPECT_EQ(test::lineWith(one, QStringLiteral("1 open job")), QStringLiteral("1 open job"));
    EXPECT_EQ(m_prompter.messages(), QStringList());

    // No open job at all: said so, and the result file goes.
    db().exec("UPDATE JOBLOG SET STATUS = 1");
    test::WidgetDriver::press(Qt::Key_F5);
    ASSERT_EQ(m_prompter.messages().size(), 1);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("No open jobs to view")));
    // In the build's own form: a blank line, then the support request on one line.
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("No open jobs to view\n\n") + oneLineSupportSentence());
    EXPECT_EQ(m_prompter.asked().last().icon, Prompter::Icon::Warning);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(v->resultDbPath(), QString());
}

TEST_F(JobStatus, RunOpensTheSelectionDialogWithTheViewsChoices)
{
    auto v = openView();
    QString file;
    bool preview = false;
    report::ReportControl *printer = nullptr;
    // Replaces the dialog opener with a lambda that records the database path, the preview flag
    // and the report control it was given.
    installStatusSelectionOpener([&](db::Database &d, QWidget *, bool p, report::ReportControl *r) {
        file = d.path();
        preview = p;
        printer = r;
    });
    // F5 prints the location report here, so Run's tip names no key.
    const QString tip = v->toolBar()->tool(QStringLiteral("RUN"))->toolTip();
    EXPECT_EQ(tip, QStringLiteral("Choose clients and dates for the Job Status/Location Report"));
    v->reportControl().printer()->setOutputFileName(pdf());
    test::WidgetDriver::press(Qt::Key_F4);
    test::WidgetDriver::press(Qt::Key_F5);
    EXPECT_TRUE(file.isEmpty()) << "F5 does not open the dialog";
    EXPECT_TRUE(QFile::exists(pdf()));
    test::WidgetDriver::press(Qt::Key_F3);
    v->toolBar()->click(QStringLiteral("RUN"));
    // Restores the default opener so later tests open the real dialog.
    installStatusSelectionOpener(nullptr);
    EXPECT_EQ(file, dbPath());
    EXPECT_TRUE(preview);
    EXPECT_EQ(printer, &v->reportControl());
    // A missing file: said so, nothing opens.
    auto gone = db::Database::create(path("gone.mdb"));
    ASSERT_TRUE(QFile::remove(path("gone.mdb")));
    JobStatusReportDialog::start(*gone, nullptr, true, nullptr);
    // start only reports the missing path; nothing else is shown.
    EXPECT_EQ(m_prompter.messages(), QStringList{path("gone.mdb") + " does not exist."});
}

TEST_F(JobStatus, TheSelectionDialogFiltersTicksAndHandsItsChoicesOver)
{
    // A client without a name appears by its id alone, giving seven entries: the six named clients
    // and ZED.
    db().exec("INSERT INTO CLIENT (CLIENTID, NAME) VALUES ('ZED', NULL)");
    report::ReportControl control;
    JobStatusReportDialog d(*state().db, false, &control);
    auto entries = [&] {
        QStringList out;
        for (int i = 0; i < d.lstClients->count(); ++i)
            out << d.lstClients->item(i)->text();
        return out;
    };
    EXPECT_EQ(entries().size(), 7);
    EXPECT_EQ(entries().last(), QStringLiteral("ZED")); // no name: the id alone
    // Entries read "ID-Name". "O'B" keeps its apostrophe, "?LUE*" uses ? and * as wildcards, and
    // "city" matches regardless of case.
    const struct { const char *filter; QStringList shown; } filters[] = {
        {"O'B", {"OBRIEN-O'Brien & Sons"}},
        {"?LUE*", {"BLUEOAK-Blue Oak Dental"}},
        {"city", {"CITYLIB-City Library"}},
        {"100%", {}},
        {"", {}},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.filter);
        d.txtFilter->setText(QString::fromUtf8(f.filter));
        QTest::keyClick(d.txtFilter, Qt::Key_Return);
        // An empty filter brings back all seven entries.
        if (*f.filter)
            EXPECT_EQ(entries(), f.shown);
        else
            EXPECT_EQ(entries().size(), 7);
    }
    // 32,767 "%" pasted into the box: the box keeps what a filter can use,
    // and no database message reaches the user.
    d.txtFilter->clear();
    d.txtFilter->insert(QString(32767, QLatin1Char('%')));
    // The box keeps at most 80 characters.
    EXPECT_EQ(d.txtFilter->text(), QString(80, QLatin1Char('%')));
    QTest::mouseClick(d.btnFilter, Qt::LeftButton);
    EXPECT_TRUE(m_prompter.messages().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_TRUE(entries().isEmpty());
    d.txtFilter->clear();
    QTest::keyClick(d.txtFilter, Qt::Key_Return);
    ASSERT_EQ(entries().size(), 7);

    // Nothing ticked.
    QTest::mouseClick(d.btnSelectClients[1], Qt::LeftButton);
    QTest::mouseClick(d.btnRun, Qt::LeftButton);
    EXPECT_EQ(m_prompter.messages(), QStringList{"No clients selected"});

    // Two ticked: their ids as a list, open jobs only, every start date.
    d.lstClients->item(0)->setCheckState(Qt::Checked);
    d.lstClients->item(4)->setCheckState(Qt::Checked);
    StatusReportComponent c(*state().db);
    // handTo passes the dialog's choices to the component, whose rows come in client-then-job
    // order.
    d.handTo(c);
    QStringList jobs;
    for (const StatusReportRow &r : c.rows())
        jobs << r.acctNo + ":" + r.job;
    EXPECT_EQ(jobs, (QStringList{"ACME:00001007", "OBRIEN:00001005", "OBRIEN:00001011"}));

    // "All" stays on through a refill; a date range narrows the jobs.
    QTest::mouseClick(d.btnSelectClients[0], Qt::LeftButton);
    d.txtFilter->setText("A");
    QTest::mouseClick(d.btnFilter, Qt::LeftButton);
    EXPECT_TRUE(d.allClients());
    // The second date option restricts start dates from 08/21/2007; the printed range ends
    // 08/27/2007.
    d.optDates[1]->setChecked(true);
    d.txtDate[0]->setDate(QDate(2007, 8, 21));
    StatusReportComponent ranged(*state().db);
    d.handTo(ranged);
    jobs.clear();
    for (const StatusReportRow &r : ranged.rows())
        jobs << r.job;
    // Open jobs 1003 to 1006 started before 08/21/2007 and are left out.
    EXPECT_EQ(jobs, (QStringList{"00001007", "00001008", "00001009", "00001010", "00001011", "00001012"}));
    d.lstClients->item(0)->setCheckState(Qt::Checked);
    // Ticking an entry keeps allClients true, and unticking one turns it false.
    EXPECT_TRUE(d.allClients());
    d.lstClients->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d.allClients());

    // Run prints through the view's report control and closes the dialog.
    QTest::mouseClick(d.btnSelectClients[0], Qt::LeftButton);
    control.printer()->setOutputFileName(pdf());
    m_prompter.clear();
    // runReport returns true when the report has printed.
    EXPECT_TRUE(d.runReport());
    EXPECT_EQ(m_prompter.messages(), QStringList());
    const QString p = test::pdfPages(pdf()).join('\f');
    EXPECT_EQ(test::lineWith(p, QStringLiteral("Start dates")), QStringLiteral("Start dates: 08/21/2007 - 08/27/2007 Active jobs only"));
    EXPECT_NE(p.indexOf(QStringLiteral("HARBOR Harbor Realty")), -1);
    EXPECT_NE(p.indexOf(QStringLiteral("00001012")), -1);
    // All clients are chosen again, so Harbor Realty appears, but the date range still leaves out
    // 1006.
    EXPECT_EQ(p.indexOf(QStringLiteral("00001006")), -1);
}

} // namespace
