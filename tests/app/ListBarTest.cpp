// The list bar as the program's registrations build it: every group with its
// items, their captions and pictures, in order; and the list bar beside the
// view in front, which it shows chosen whatever choice was refused.
#include "ProgramFixture.h"
#include "ShellFixture.h"
#include "WidgetDriver.h"

#include "RegisterViews.h"

#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/ViewHost.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QListWidgetItem>

using namespace dk;
using namespace dk::shell;

namespace {

class ProgramListBar : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        app::registerViews(viewkit::ViewRegistry::instance());
    }
};

TEST_F(ProgramListBar, HasTheSixGroupsWithTheirItemsCaptionsAndPicturesInOrder)
{
    m_sysInfo = QStringLiteral("/usr/bin/hardinfo");
    MainWindow *w = startMainWindow();
    ASSERT_TRUE(w);
    ListBar *bar = w->listBar();
    ASSERT_EQ(bar->groupCount(), 6);
    const struct {
        const char *caption;
        const char *key;
    } groups[] = {{"Main", "MAIN"},           {"Order Entry", "OE"},         {"Reports", "REPORTS"},
                  {"Data Files", "FILES"},    {"Production", "PRODREPORTS"}, {"Work In Prog", ""}};
    const struct {
        int group;
        const char *key;
        const char *caption;
        const char *picture;
    } items[] = {
        {0, "ABOUT", "About Tamberlund Dravick", "ABOUT"},
        {0, "SYSINFO", "System Information", "SYSINFO"},
        {0, "WEB", "Halvorsten Web Site", "WEB"},
        {0, "SETTINGS", "System Settings", "SETTINGS"},
        {0, "TERMSTATUS", "Terminal Status", "TERMSTATUS"},
        {0, "TIMECARD", "Time Card", "TIMECARD"},
        {1, "ORDERS", "Order Entry", "ORDERENTRY"},
        {1, "ARCHIVEJOBS", "Archive Jobs", "ARCHIVE"},
        {1, "PICKSLIP", "Print Pick Slip", "PICKSLIP"},
        {2, "WIPLIST", "Job Listings", "WIPLISTINGS"},
        {2, "ACTSINGLE", "Activity", "ACTIVITY"},
        {2, "DRAVICKSINGLE", "Job Cost", "DRAVICK"},
        {2, "PIVOT", "Pivot Report", "PIVOT"},
        {3, "DEPTS", "Departments", "DEPTS"},
        {3, "OPN", "Operations", "OPS"},
        {3, "EMPL", "Employees", "EMPLOYEES"},
        {3, "PROD", "Products", "PRODUCTS"},
        {3, "JOB", "Jobs", "JOBS"},
        {3, "PWD", "Passwords", "PASSWORDS"},
        {3, "MARKUP", "Stock Markup", "MARKUP"},
        {3, "IMPORT", "Import Data Files", "IMPORT"},
        {3, "REFRESHITEMS", "Refresh Selected Data Items", "REFRESHITEMS"},
        {3, "REPAIR", "Repair Data File", "REPAIR"},
        {3, "CONCUR", "Break Codes", "CONCUR"},
        {4, "EMPLPROD", "Employee Production Hours", "PRODHOURS"},
        {4, "SHIFT", "Shift Reports", "SHIFTREPORT"},
        {4, "SUMSHIFT", "Summary Shift Report", "SUMMARYSHIFT"},
        {4, "TIMECLOCK", "Time Clock Report", "TIMECLOCK"},
        {4, "PRODANALYSIS", "Production Analysis", "PRODANALYSIS"},
        {4, "DEPTPRODUCTION", "Departmental Production", "DEPTPROD"},
        {5, "WIPDRAVICK", "Job Cost Report", "DRAVICK"},
        {5, "WIPDUE", "Work In Progress Overdue", "OVERDUE"},
        {5, "JOBSTATUS", "Job Status/Location", "JOBSTATUS"},
        {5, "INTINV", "Integrated Invoices", "INTINV"},
    };
    QList<QStringList> expectedKeys(6);
    for (const auto &i : items)
        expectedKeys[i.group] << QString::fromLatin1(i.key);
    for (int g = 0; g < 6; ++g) {
        SCOPED_TRACE(groups[g].caption);
        EXPECT_EQ(bar->groupCaption(g), QString::fromLatin1(groups[g].caption));
        EXPECT_EQ(bar->groupKey(g), QString::fromLatin1(groups[g].key));
        EXPECT_EQ(bar->itemKeys(g), expectedKeys[g]);
    }
    for (const auto &i : items) {
        SCOPED_TRACE(i.key);
        QListWidgetItem *item = bar->findItem(QString::fromLatin1(i.key));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->text(), QString::fromLatin1(i.caption));
        EXPECT_EQ(item->data(ListBar::PictureRole).toString(), QString::fromLatin1(i.picture));
        // Every item leads somewhere: a view or an action.
        EXPECT_TRUE(viewkit::ViewRegistry::instance().view(item->data(ListBar::KeyRole).toString())
                    || viewkit::ViewRegistry::instance().action(item->data(ListBar::KeyRole).toString()));
    }
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(ProgramListBar, WithoutASystemInformationProgramTheMainGroupHasFiveItems)
{
    MainWindow *w = startMainWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->listBar()->itemKeys(0), (QStringList{"ABOUT", "WEB", "SETTINGS", "TERMSTATUS", "TIMECARD"}));
}

// A view chosen in the list bar that cannot come to the front, because the
// view in front keeps the user (a number not on file in its job box, a line
// that cannot be saved), leaves the list bar showing the view in front chosen.
class ListBarBesideTheViewInFront : public test::ProgramAtDefaultSize {};

TEST_F(ListBarBesideTheViewInFront, ARefusedChoiceLeavesTheViewInFrontChosen)
{
    waitForTheSplashToGo();
    const struct {
        const char *front;
        const char *chosen; // then, in the same group
        const char *said;   // what the refusal says, the messages joined
    } cases[] = {
        {"DRAVICKSINGLE", "ACTSINGLE", "Job 00009999 is not on file."},
        {"JOBSTATUS", "WIPDUE", "Job 00009999 is not on file."},
        {"JOB", "DEPTS", "Op Codes must not be blank.|The changes to this record could not be saved.\n\nChoose Yes to "
                         "discard the changes, or No to stay in the record and correct them."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.front) + ", then " + c.chosen);
        viewkit::HostedView *front = choose(QString::fromLatin1(c.front));
        ASSERT_TRUE(front);
        if (QLatin1String(c.front) == QLatin1String("JOB")) {
            // A line begun and left without its operation.
            test::WidgetDriver::press(Qt::Key_Insert);
            test::WidgetDriver::typeHere(QStringLiteral("05"));
        } else {
            // The box has the focus with its job selected: the paste takes its place.
            QGuiApplication::clipboard()->setText(QStringLiteral("9999"));
            test::WidgetDriver::press(Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(front->findChild<QComboBox *>(QStringLiteral("cboJob2"))->currentText().toStdString(), "9999");
        }
        m_prompter.clear();
        m_prompter.answer(Prompter::Answer::Ok);
        m_prompter.answer(Prompter::Answer::No); // a line that cannot be saved: the user stays in it
        clickListItem(w, QString::fromLatin1(c.chosen));
        settle();
        reactivate();
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), c.said);
        m_prompter.clear();
        EXPECT_EQ(w->views()->frontKey().toStdString(), c.front) << "the view in front";
        QListWidgetItem *item = w->listBar()->findItem(QString::fromLatin1(c.front));
        ASSERT_TRUE(item);
        QStringList chosen;
        for (const QListWidgetItem *i : item->listWidget()->selectedItems())
            chosen << i->data(ListBar::KeyRole).toString();
        EXPECT_EQ(chosen.join('|').toStdString(), c.front) << "what the list bar shows chosen";
    }
}

} // namespace
