// The list bar as the program's registrations build it: every group with its
// items, their captions and pictures, in order.
#include "ShellFixture.h"

#include "RegisterViews.h"

#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/ViewRegistry.h"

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

} // namespace
