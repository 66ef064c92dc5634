// The job listing on the sample shop, driven as a user drives it: option
// buttons, type-ahead in the client and sort boxes, Descending, the keys and
// tools; the grid checked against the database and the report read back
// from the printed PDF.
#include "CostViewFixture.h"
#include "WidgetDriver.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "shop/jobs/JobStore.h"
#include "reports/cost/CostReportViews.h"
#include "reports/cost/StatusLightDelegate.h"
#include "reports/cost/JobListingView.h"
#include "viewkit/QueryGridModel.h"
#include "viewkit/ReportGrid.h"
#include "viewkit/ToolbarLayout.h"
#include "viewkit/ViewRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QtTest>

using namespace dk;
using namespace dk::cost;

namespace {

class JobListing : public test::CostViewTest {
protected:
    // Opens the view shown at 1180 x 560, the wider of the two sizes the header test checks.
    static std::unique_ptr<JobListingView> openView() { return test::shownActive<JobListingView>(QSize(1180, 560)); }

    // Each helper finds its widget by object name (cboClient, cboSort, optStatusN, chkOrder), so
    // the tests depend on those names rather than on the layout.
    static QComboBox *box(JobListingView &v, const char *name) { return v.findChild<QComboBox *>(QLatin1String(name)); }
    // As the tests use them, button 0 lists status 0 (Open), button 1 lists status 1, and button 2
    // adds no status condition and is the one checked on opening.
    static QRadioButton *status(JobListingView &v, int i)
    {
        return v.findChild<QRadioButton *>(QStringLiteral("optStatus%1").arg(i));
    }
    static QCheckBox *descending(JobListingView &v) { return v.findChild<QCheckBox *>(QStringLiteral("chkOrder")); }

    // Into the box as a user: a click into it, Ctrl+A, then the keys.
    static void typeInto(QComboBox *b, const QString &keys) { test::WidgetDriver::typeInto(b, keys); }

    // Every entry's text in index order, with "<All>" first in the client box.
    static QStringList items(QComboBox *b)
    {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    }

    // The JOB value of each model row in the order shown, so comparing it with jobs(...) checks
    // both which rows appear and their order.
    static QStringList gridJobs(JobListingView &v)
    {
        QStringList out;
        for (int r = 0; r < v.gridModel()->rowCount(); ++r)
            out << v.gridModel()->value(r, QStringLiteral("JOB")).toString();
        return out;
    }

    // Prints on the printer (F4, F5), which writes the PDF; its first page.
    QString print(JobListingView &v)
    {
        // printFromGrid writes the PDF and returns the text of each page; value(0) gives an empty
        // string if no page came back.
        const QStringList pages = printFromGrid(v, pdf());
        // Any message the prompter collected while printing fails the test here, so every print
        // also checks that no error box appeared.
        EXPECT_EQ(m_prompter.messages(), QStringList());
        return pages.value(0);
    }

    // Every print writes to this one file under the fixture's path, replacing the previous report.
    QString pdf() const { return path(QStringLiteral("listing.pdf")); }
};

// The position of s in the report text, or -1 when it is absent; comparing two positions checks
// which job was printed first.
int at(const QString &text, const QString &s)
{
    return text.indexOf(s);
}

// At each size, every header control must be at least as wide as its size hint and must not
// overlap any other header control.
TEST_F(JobListing, TheHeaderFitsTheDefaultWindowWithoutOverlaps)
{
    // The view's share of a 626 x 480 main window (the list bar takes the rest), and a large one.
    for (const QSize size : {QSize(480, 380), QSize(1180, 560)}) {
        auto v = openView();
        v->resize(size);
        QApplication::processEvents();
        // Six widgets in all: the client box, the sort box, Descending and the three status
        // buttons, each checked against the other five.
        QList<QWidget *> parts{box(*v, "cboClient"), box(*v, "cboSort"), descending(*v)};
        for (int i = 0; i < 3; ++i)
            parts << status(*v, i);
        for (QWidget *w : parts) {
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString() << " is cut at " << size.width();
            for (QWidget *other : parts) {
                if (other != w) {
                    EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                        << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString() << " at " << size.width();
                }
            }
        }
    }
}

TEST_F(JobListing, OpensWithEveryJobOpenBeforeClosed)
{
    auto v = openView();
    EXPECT_EQ(m_prompter.messages(), QStringList());
    EXPECT_EQ(items(box(*v, "cboClient")),
              (QStringList{"<All>", "Acme Hardware", "Blue Oak Dental", "City Library", "Harbor Realty", "O'Brien & Sons",
                           "Sunrise Bakery"}));
    EXPECT_EQ(box(*v, "cboClient")->currentText(), QStringLiteral("<All>"));
    const QStringList captions{"Open", "Job #", "Date", "Proof", "Press Date", "Bind Date", "Due", "Client", "CSR",
                               "Description", "Price"};
    EXPECT_EQ(items(box(*v, "cboSort")), captions);
    EXPECT_EQ(box(*v, "cboSort")->currentText(), QStringLiteral("Open"));
    EXPECT_FALSE(descending(*v)->isChecked());
    EXPECT_TRUE(status(*v, 2)->isChecked());
    // sortFields follows the caption order: index 0 ("Open") sorts on JOBLOG.STATUS and index 9
    // ("Description") on JOBLOG.DESC.
    EXPECT_EQ(v->sortFields().first(), QStringLiteral("JOBLOG.STATUS"));
    EXPECT_EQ(v->sortFields().at(9), QStringLiteral("JOBLOG.DESC"));
    for (int c = 0; c < captions.size(); ++c)
        EXPECT_EQ(v->gridModel()->headerData(c, Qt::Horizontal).toString(), captions[c]);

    // The default "Open" sort orders by status and then by job number.
    EXPECT_EQ(gridJobs(*v), jobs(QStringLiteral("ORDER BY STATUS, JOB")));
    // The sample shop holds 12 jobs, and with status 2 checked none is filtered out.
    EXPECT_EQ(gridJobs(*v).size(), 12);
    // A row as it shows: dates month/day/year, the price in dollars.
    const int row = gridJobs(*v).indexOf(QStringLiteral("00001005"));
    // Reads the displayed text, not the stored value, so the date and currency formatting is
    // checked too.
    auto shown = [&](int col) { return v->gridModel()->index(row, col).data().toString(); };
    EXPECT_EQ(shown(2), QStringLiteral("08/19/2007"));
    EXPECT_EQ(shown(6), QStringLiteral("08/26/2007"));
    EXPECT_EQ(shown(7), QStringLiteral("O'Brien & Sons"));
    EXPECT_EQ(shown(10), QStringLiteral("$380.00"));
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Job Listings"));
    EXPECT_EQ(v->helpContext(), 27);
    // The face tools have nothing to do here and are not offered.
    EXPECT_FALSE(v->toolBar()->tool(QStringLiteral("BYJOB"))->isVisible());
    EXPECT_TRUE(v->toolBar()->tool(QStringLiteral("RUN"))->isVisible());
}

// Each case opens a fresh view, clicks one status button, types into the boxes, optionally ticks
// Descending, and then compares the grid with the same list read straight from the database.
TEST_F(JobListing, StatusClientAndSortChosenAsAUserChoosesThem)
{
    const struct {
        int status;          // option button clicked
        const char *client;  // typed into the client box ("" types nothing)
        const char *sort;    // typed into the sort box
        bool descending;
        const char *shownSort; // the sort box afterwards
        const char *query;   // the same list, asked of the database
        QVariantList params;
    } cases[] = {
        {0, "", "j", true, "Job #", "WHERE STATUS = 0 ORDER BY JOB DESC", {}},
        {1, "", "", false, "Open", "WHERE STATUS = 1 ORDER BY STATUS, JOB", {}},
        {2, "o", "de", true, "Description", "WHERE ACCTNAME = ? ORDER BY \"DESC\" DESC", {QStringLiteral("O'Brien & Sons")}},
        {0, "h", "pre", false, "Press Date", "WHERE STATUS = 0 AND ACCTNAME = ? ORDER BY PRESSDATE, JOB",
         {QStringLiteral("Harbor Realty")}},
        {1, "a", "pri", false, "Price", "WHERE STATUS = 1 AND ACCTNAME = ? ORDER BY ESTCOST", {QStringLiteral("Acme Hardware")}},
        {2, "SU", "cl", true, "Client", "WHERE ACCTNAME = ? ORDER BY ACCTNAME DESC, JOB DESC", {QStringLiteral("Sunrise Bakery")}},
    };
    for (const auto &c : cases) {
        // Failures inside the loop are labelled with the case's query.
        SCOPED_TRACE(c.query);
        auto v = openView();
        QTest::mouseClick(status(*v, c.status), Qt::LeftButton);
        // An empty string begins with its terminator, so nothing is typed into the box.
        if (*c.client)
            typeInto(box(*v, "cboClient"), QString::fromUtf8(c.client));
        if (*c.sort)
            typeInto(box(*v, "cboSort"), QString::fromUtf8(c.sort));
        if (c.descending)
            QTest::mouseClick(descending(*v), Qt::LeftButton);
        EXPECT_TRUE(status(*v, c.status)->isChecked());
        EXPECT_EQ(box(*v, "cboSort")->currentText(), QString::fromUtf8(c.shownSort));
        // Only the cases with a client carry a parameter, and that parameter is the client name
        // the box must show.
        if (!c.params.isEmpty()) {
            EXPECT_EQ(box(*v, "cboClient")->currentText(), c.params.first().toString());
        }
        const QStringList expected = jobs(QString::fromUtf8(c.query), c.params);
        // An empty expected list would let an empty grid pass, so each case has to match at least
        // one job.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(gridJobs(*v), expected);
        EXPECT_EQ(m_prompter.messages(), QStringList());
    }
}

TEST_F(JobListing, PrintsOpenJobsByJobNumberDescendingWithTheCriteriaLine)
{
    auto v = openView();
    QTest::mouseClick(status(*v, 0), Qt::LeftButton);
    typeInto(box(*v, "cboSort"), QStringLiteral("j"));
    QTest::mouseClick(descending(*v), Qt::LeftButton);
    const QString p = print(*v);

    report::ReportControl &r = v->reportControl();
    // The report file comes from the data directory.
    EXPECT_EQ(r.reportFileName(), dataDir() + QStringLiteral("WIPList.rpt"));
    EXPECT_EQ(r.windowTitle(), QStringLiteral("Job Listing"));
    // Only the status condition applies because the client is "<All>".
    EXPECT_EQ(r.selectionFormula(), QStringLiteral("{JobLog.STATUS} = 0"));
    // A leading "-" sorts descending; "+" sorts ascending.
    EXPECT_EQ(r.sortField(0), QStringLiteral("-{JOBLOG.JOB}"));
    // The formula has two spaces after "Clients."; the line read back from the PDF is compared
    // with one.
    EXPECT_EQ(r.formula(0), QStringLiteral("Criteria= 'For Open Jobs, All Clients.  Sorted by Job # descending.'"));
    EXPECT_EQ(r.dataFile(0), dbPath());

    EXPECT_EQ(test::lineWith(p, QStringLiteral("Job Listing")), QStringLiteral("Job Listing"));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("For Open")), QStringLiteral("For Open Jobs, All Clients. Sorted by Job # descending."));
    // Each open job must be printed above the job that follows it in descending order.
    const QStringList open = jobs(QStringLiteral("WHERE STATUS = 0 ORDER BY JOB DESC"));
    for (int i = 1; i < open.size(); ++i)
        EXPECT_LT(at(p, open[i - 1]), at(p, open[i])) << open[i].toStdString();
    // Of the 12 jobs, 10 are open, so 1001 and 1002 are the two left out.
    EXPECT_EQ(at(p, QStringLiteral("00001001")), -1);
    EXPECT_EQ(at(p, QStringLiteral("00001002")), -1);
    // The count and the price total of the listed jobs.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("10 jobs listed $7,745.00"));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("00001005")),
              QStringLiteral("Open 00001005 08/19/2007 08/21/2007 08/23/2007 08/25/2007 08/26/2007 O'Brien & Sons MK "
                             "#10 envelopes with return address $380.00"));
}

TEST_F(JobListing, AClientWithAnApostropheSelectsInTheGridAndOnPaper)
{
    auto v = openView();
    typeInto(box(*v, "cboClient"), QStringLiteral("o"));
    EXPECT_EQ(box(*v, "cboClient")->currentText(), QStringLiteral("O'Brien & Sons"));
    EXPECT_EQ(gridJobs(*v), (QStringList{"00001005", "00001011"}));
    // The client name reaches the grid as a bound parameter, so the apostrophe needs no quoting
    // there.
    EXPECT_TRUE(v->gridModel()->params().contains(QStringLiteral("O'Brien & Sons")));

    QString p = print(*v);
    // In the report formula the name sits inside single quotes, with its apostrophe doubled.
    EXPECT_EQ(v->reportControl().selectionFormula(), QStringLiteral("{JobLog.ACCTNAME} = 'O''Brien & Sons'"));
    // The default "Open" sort prints as status and then job, both ascending.
    EXPECT_EQ(v->reportControl().sortField(0), QStringLiteral("+{JOBLOG.STATUS}"));
    EXPECT_EQ(v->reportControl().sortField(1), QStringLiteral("+{JOBLOG.JOB}"));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("For All")), QStringLiteral("For All Jobs, O'Brien & Sons. Sorted by Open."));
    EXPECT_LT(at(p, QStringLiteral("00001005")), at(p, QStringLiteral("00001011")));
    // Job 1005 is $380.00 and the two jobs together are $670.00, so 1011 is $290.00.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("2 jobs listed $670.00"));
    EXPECT_EQ(at(p, QStringLiteral("Acme")), -1);

    // Open and the client: both conditions.
    QTest::mouseClick(status(*v, 0), Qt::LeftButton);
    p = print(*v);
    // The status condition comes first, joined to the client condition with "And".
    EXPECT_EQ(v->reportControl().selectionFormula(), QStringLiteral("{JobLog.STATUS} = 0 And {JobLog.ACCTNAME} = 'O''Brien & Sons'"));
    EXPECT_EQ(test::lineWith(p, QStringLiteral("For Open")), QStringLiteral("For Open Jobs, O'Brien & Sons. Sorted by Open."));

    // Both and "<All>": no selection at all.
    QTest::mouseClick(status(*v, 2), Qt::LeftButton);
    // Up from O'Brien & Sons selects the entry above it.
    test::WidgetDriver::clickInto(box(*v, "cboClient"));
    test::WidgetDriver::press(Qt::Key_Up);
    EXPECT_EQ(box(*v, "cboClient")->currentText(), QStringLiteral("Harbor Realty"));
    // "<" matches only "<All>".
    typeInto(box(*v, "cboClient"), QStringLiteral("<"));
    EXPECT_EQ(box(*v, "cboClient")->currentText(), QStringLiteral("<All>"));
    EXPECT_EQ(gridJobs(*v).size(), 12);
    p = print(*v);
    EXPECT_EQ(v->reportControl().selectionFormula(), QString());
    // All 12 jobs come to $8,595.00; the 10 open ones came to $7,745.00, so the two that are not
    // open add up to $850.00.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("12 jobs listed $8,595.00"));
}

TEST_F(JobListing, TypeAheadDropsKeysThatMatchNothingAndFollowsEdits)
{
    auto v = openView();
    QComboBox *client = box(*v, "cboClient");
    // "z" begins no client name, so the key is dropped and the box stays on "<All>".
    typeInto(client, QStringLiteral("z"));
    EXPECT_EQ(client->currentText(), QStringLiteral("<All>"));
    EXPECT_EQ(gridJobs(*v).size(), 12);
    // "b" selects Blue Oak Dental; "bz" begins no client name, so the "z" is dropped.
    typeInto(client, QStringLiteral("bz"));
    EXPECT_EQ(client->currentText(), QStringLiteral("Blue Oak Dental"));
    // With the default status-then-job sort, open job 1008 comes before 1002, which is not open.
    EXPECT_EQ(gridJobs(*v), (QStringList{"00001008", "00001002"}));

    // Backspace removes the completed part: "B" is no client, so the grid
    // and the report list every client again, and say so.
    test::WidgetDriver::press(Qt::Key_Backspace);
    // Only the typed letter remains, shown as the entry's capital "B".
    EXPECT_EQ(client->currentText(), QStringLiteral("B"));
    EXPECT_EQ(gridJobs(*v).size(), 12);
    const QString p = print(*v);
    EXPECT_EQ(v->reportControl().selectionFormula(), QString());
    EXPECT_EQ(test::lineWith(p, QStringLiteral("For All")), QStringLiteral("For All Jobs, All Clients. Sorted by Open."));

    // A sort text that is no entry keeps the sort last chosen.
    QComboBox *sort = box(*v, "cboSort");
    QTest::mouseClick(descending(*v), Qt::LeftButton);
    typeInto(sort, QStringLiteral("j"));
    test::WidgetDriver::press(Qt::Key_Backspace);
    EXPECT_EQ(sort->currentText(), QStringLiteral("J"));
    // "j" had already chosen Job # before the backspace, so that sort stays, descending because
    // the box was ticked just before.
    EXPECT_EQ(gridJobs(*v), jobs(QStringLiteral("ORDER BY JOB DESC")));
    print(*v);
    EXPECT_EQ(v->reportControl().formula(0), QStringLiteral("Criteria= 'For All Jobs, All Clients.  Sorted by Job # descending.'"));
    EXPECT_EQ(v->reportControl().sortField(0), QStringLiteral("-{JOBLOG.JOB}"));

    // An arrow key chooses the next entry, as a click in the list would.
    typeInto(client, QStringLiteral("c"));
    test::WidgetDriver::press(Qt::Key_Down);
    EXPECT_EQ(client->currentText(), QStringLiteral("Harbor Realty"));
    // The sort is still Job # descending, so 1010 comes before 1004.
    EXPECT_EQ(gridJobs(*v), (QStringList{"00001010", "00001004"}));
}

TEST_F(JobListing, ClientsWithoutANameAndAnEmptyJobLog)
{
    // A job whose client name is an empty string.
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNAME, \"DESC\", STATUS) VALUES ('00002001', '', 'Walk-in copies', 0)"));
    {
        // The inner scope destroys this view before the job log is emptied.
        auto v = openView();
        QComboBox *client = box(*v, "cboClient");
        // The empty name sorts first, directly after "<All>".
        EXPECT_EQ(client->itemText(1), QString());
        test::WidgetDriver::clickInto(client);
        // Down from "<All>" selects the empty entry at index 1, and the grid then lists only the
        // job without a client name.
        test::WidgetDriver::press(Qt::Key_Down);
        EXPECT_EQ(client->currentIndex(), 1);
        EXPECT_EQ(gridJobs(*v), (QStringList{"00002001"}));
    }
    db().exec(QStringLiteral("DELETE FROM JOBLOG"));
    auto v = openView();
    // With no jobs, the client list holds only "<All>".
    EXPECT_EQ(items(box(*v, "cboClient")), QStringList{QStringLiteral("<All>")});
    EXPECT_EQ(v->gridModel()->rowCount(), 0);
    const QString p = print(*v);
    // An empty job log still prints a report, with a zero count and total.
    EXPECT_EQ(test::lineWith(p, QStringLiteral("jobs listed")), QStringLiteral("0 jobs listed $0.00"));
}

TEST_F(JobListing, TheShellsRefreshRereadsTheJobsButNotTheClientList)
{
    auto v = openView();
    QTest::mouseClick(status(*v, 0), Qt::LeftButton);
    // The new client does not appear in the client list.
    db().exec(QStringLiteral("INSERT INTO JOBLOG (JOB, ACCTNAME, \"DESC\", STATUS) VALUES ('00001013', 'Zeta Zinc', 'Labels', 0)"));
    // Job 1003 becomes status 1 and so drops out of the Open list.
    db().exec(QStringLiteral("UPDATE JOBLOG SET STATUS = 1 WHERE JOB = '00001003'"));
    v->refreshOpenView();
    EXPECT_EQ(gridJobs(*v), jobs(QStringLiteral("WHERE STATUS = 0 ORDER BY STATUS, JOB")));
    EXPECT_TRUE(gridJobs(*v).contains(QStringLiteral("00001013")));
    // The client box is filled when the view opens, and refreshOpenView does not refill it.
    EXPECT_FALSE(items(box(*v, "cboClient")).contains(QStringLiteral("Zeta Zinc")));
}

// A job saved in Order Entry while the listing waits behind it shows when
// the listing comes back, with its client; the choices made stay.
TEST_F(JobListing, AJobSavedInOrderEntryShowsWhenTheListingComesBack)
{
    auto v = openView();
    QTest::mouseClick(status(*v, 0), Qt::LeftButton);
    // A capital "J" chooses Job # just as "j" does.
    typeInto(box(*v, "cboSort"), QStringLiteral("J"));
    v->hide(); // Order Entry in front
    jobs::JobRecord job;
    job.startDate = QDate(2026, 3, 2);
    job.acctNo = QStringLiteral("ZETA");
    job.acctName = QStringLiteral("Zeta Zinc");
    job.description = QStringLiteral("Labels");
    job.stockNo = QStringLiteral("0101");
    QString number;
    // Saves through the job store on the shared database; number receives the new job's number.
    const Outcome saved = jobs::JobStore(sharedDatabase(), state().breakJob()).saveJob(job, std::nullopt, std::nullopt, nullptr, &number);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    v->show(); // Job Listings in front again
    // Lets the event loop run after show() before the grid and boxes are checked.
    QTest::qWait(10);
    EXPECT_EQ(gridJobs(*v), jobs(QStringLiteral("WHERE STATUS = 0 ORDER BY JOB")));
    EXPECT_TRUE(gridJobs(*v).contains(number)) << number.toStdString();
    // Unlike refreshOpenView, coming back to the front refills the client list.
    EXPECT_TRUE(items(box(*v, "cboClient")).contains(QStringLiteral("Zeta Zinc")));
    EXPECT_TRUE(status(*v, 0)->isChecked());
    EXPECT_EQ(box(*v, "cboSort")->currentText(), QStringLiteral("Job #"));
    EXPECT_EQ(box(*v, "cboClient")->currentText(), QStringLiteral("<All>"));
}

TEST_F(JobListing, AFailedQueryShowsTheErrorBoxAndTheViewStaysUsable)
{
    auto v = openView();
    // With the program's database handle gone, the next query the view runs fails.
    state().db.reset();
    QTest::mouseClick(status(*v, 1), Qt::LeftButton);
    // Exactly one message, however many queries the click causes.
    ASSERT_EQ(m_prompter.messages().size(), 1);
    // withSupport adds the support request to the error text.
    EXPECT_EQ(m_prompter.lastMessage(), withSupport(QStringLiteral("Error 3000: The database is not open.")));
    EXPECT_EQ(m_prompter.asked()[0].title, programTitle());
    EXPECT_EQ(m_prompter.asked()[0].icon, Prompter::Icon::Warning);
    // The failed query leaves the grid with the 12 rows it already had.
    EXPECT_EQ(gridJobs(*v).size(), 12);

    // After the database is reopened, the same view queries again on the next click.
    state().db = db::Database::open(dbPath());
    QTest::mouseClick(status(*v, 0), Qt::LeftButton);
    EXPECT_EQ(gridJobs(*v), jobs(QStringLiteral("WHERE STATUS = 0 ORDER BY STATUS, JOB")));
}

TEST_F(JobListing, PreviewFromTheRunToolOpensOverTheMainWindow)
{
    auto v = openView();
    v->toolBar()->click(QStringLiteral("RUN"));
    QPrintPreviewDialog *preview = v->reportControl().previewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Job Listing"));
    EXPECT_EQ(v->reportControl().lastPageCount(), 1);
    const report::WindowPlacement at = v->reportControl().windowPlacement();
    // The preview's placement is given as left, top, width and height.
    EXPECT_EQ(QRect(at.left, at.top, at.width, at.height), QRect(100, 50, 900, 600));
    preview->close();
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

TEST_F(JobListing, RegisteredUnderItsListBarKey)
{
    registerCostReportViews();
    const viewkit::ViewEntry *entry = viewkit::ViewRegistry::instance().view(QStringLiteral("WIPLIST"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->title, QStringLiteral("Job Listings"));
    EXPECT_EQ(entry->refreshOrder, 9);
    std::unique_ptr<viewkit::HostedView> view(entry->create());
    EXPECT_NE(qobject_cast<JobListingView *>(view.get()), nullptr);
    // The registry is one shared instance; clearing it keeps this registration out of later tests.
    viewkit::ViewRegistry::instance().clear();
}

// What the user sees: the status lights green and red, every second row
// pale yellow. With DK_SNAPSHOT_DIR set, the view and a printed page are
// also saved there for a look.
TEST_F(JobListing, TheGridShowsStatusLightsAndPaleYellowRows)
{
    auto v = openView();
    QApplication::processEvents();
    const QImage img = v->grid()->viewport()->grab().toImage();
    auto pixel = [&](int row, int col) {
        const QRect r = v->grid()->visualRect(v->gridModel()->index(row, col));
        // visualRect is in logical pixels, so the point is scaled by the device pixel ratio to
        // land on the grabbed image.
        return img.pixelColor(r.center() * img.devicePixelRatio());
    };
    const QStringList shown = gridJobs(*v);
    const QColor open = pixel(shown.indexOf(QStringLiteral("00001003")), 0);
    const QColor closed = pixel(shown.indexOf(QStringLiteral("00001001")), 0);
    // The margin of 60 lets the test tell green from red without depending on exact shades.
    EXPECT_GT(open.green(), open.red() + 60) << open.name().toStdString();
    EXPECT_GT(closed.red(), closed.green() + 60) << closed.name().toStdString();
    // The light stands alone: the cell's corner shows the row colour.
    const QRect cell = v->grid()->visualRect(v->gridModel()->index(1, 0));
    // Row 1 shows ReportGrid's even-row colour at a point inside its status cell but off the
    // light.
    EXPECT_EQ(img.pixelColor((cell.topLeft() + QPoint(2, 2)) * img.devicePixelRatio()), viewkit::ReportGrid::evenRowColour());
    const QRect clientCell = v->grid()->visualRect(v->gridModel()->index(0, 8));
    // Row 0 shows plain white near the corner of its column-8 cell.
    EXPECT_EQ(img.pixelColor((clientCell.topLeft() + QPoint(3, 3)) * img.devicePixelRatio()), QColor(Qt::white));

    // Snapshots are taken only when the variable is set, so ordinary runs write nothing there.
    const QByteArray snapshots = qgetenv("DK_SNAPSHOT_DIR");
    if (!snapshots.isEmpty()) {
        const QDir out(QString::fromLocal8Bit(snapshots));
        QDir().mkpath(out.path());
        v->grab().save(out.filePath(QStringLiteral("joblisting-view.png")));
        QTest::mouseClick(status(*v, 0), Qt::LeftButton);
        typeInto(box(*v, "cboSort"), QStringLiteral("j"));
        QTest::mouseClick(descending(*v), Qt::LeftButton);
        v->grab().save(out.filePath(QStringLiteral("joblisting-open-desc.png")));
        print(*v);
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(out.filePath(QStringLiteral("joblisting.pdf")));
        QFile::copy(pdf(), out.filePath(QStringLiteral("joblisting.pdf")));
    }
}

} // namespace
