// Hosting views one at a time, keeping them, and the refresh of open views.
#include "ShellFixture.h"

#include "shell/Help.h"
#include "shell/HomePanel.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/ViewHost.h"
#include "viewkit/ViewRegistry.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

using namespace dk;
using namespace dk::shell;
using dk::test::FakeView;
using dk::test::ShellTest;

namespace {

// Each test gets eight registered fake views and a started main window; every view is made by the
// factory below, which logs into log and applies the test's entry in setup for its key, if any.
class ViewHostTest : public ShellTest {
protected:
    MainWindow *w = nullptr;
    // Shared by every FakeView made here; the tests compare its entries, such as "made DEPTS",
    // "gone ORDERS" and "refresh JOB", and their order.
    QStringList log;
    // Read by the factory only when a view is made, so a test must fill its key in before it first
    // chooses that view.
    QMap<QString, std::function<void(FakeView *)>> setup;

    void SetUp() override
    {
        ShellTest::SetUp();
        const QList<QPair<QString, QString>> views = {
            {"ORDERS", "Order Entry"}, {"ACTSINGLE", "Activity - Single Job"}, {"DRAVICKSINGLE", "Job Cost - Single Job"},
            {"INTINV", "Integrated Invoicing"}, {"TIMECARD", "Time Card Collection"}, {"JOB", "Jobs"},
            {"DEPTS", "Departments"}, {"TECH", "Technical Support"}};
        // DEPTS and TECH have no entry and are registered with -1 through order.value(key, -1);
        // the refresh test relies on these numbers.
        const QMap<QString, int> order = {{"ORDERS", 1}, {"ACTSINGLE", 2}, {"DRAVICKSINGLE", 3}, {"INTINV", 4},
                                          {"TIMECARD", 6}, {"JOB", 14}};
        for (const auto &v : views) {
            const QString key = v.first;
            // key is captured by value because v is a reference into the loop; this is captured so
            // log and setup are reached when the view is made, not when it is registered.
            viewkit::ViewRegistry::instance().addView({key, v.second, order.value(key, -1), [this, key] {
                auto *view = new FakeView(key, &log);
                if (setup.contains(key))
                    setup[key](view);
                return view;
            }});
        }
        w = startMainWindow();
    }
    // qobject_cast gives nullptr for a null result, so the ASSERT_TRUE checks in the tests catch a
    // view that is not there.
    FakeView *view(const QString &key) const { return qobject_cast<FakeView *>(w->openView(key)); }
};

TEST_F(ViewHostTest, ViewIsMadeOnceAndChoosingItWhileInFrontOnlyPutsTheFocusIntoItAgain)
{
    w->chooseItem(QStringLiteral("DEPTS"));
    FakeView *v = view(QStringLiteral("DEPTS"));
    ASSERT_TRUE(v);
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->parentWidget()->objectName(), QStringLiteral("pnlMainStack"));
    EXPECT_FALSE(v->isWindow());
    // Hosted once so far, and made once.
    EXPECT_EQ(v->hostings, 1);

    w->chooseItem(QStringLiteral("DEPTS"));
    EXPECT_EQ(view(QStringLiteral("DEPTS")), v);
    EXPECT_EQ(v->hostings, 2); // its focus is put into it as when it came to the front
    EXPECT_EQ(v->reentries, 0);
    EXPECT_EQ(v->mayHostAsked, 2); // asked on every choice
    // The second choice made nothing new.
    EXPECT_EQ(log, QStringList{"made DEPTS"});
}

TEST_F(ViewHostTest, OtherViewComesToTheFrontAndTheFirstKeepsItsStateBehindIt)
{
    w->chooseItem(QStringLiteral("DEPTS"));
    FakeView *depts = view(QStringLiteral("DEPTS"));
    depts->edit->setText(QStringLiteral("typed"));
    w->chooseItem(QStringLiteral("JOB"));
    EXPECT_EQ(w->title(), QStringLiteral("Jobs"));
    EXPECT_FALSE(depts->isVisible());
    EXPECT_TRUE(view(QStringLiteral("JOB"))->isVisible());
    // Choosing another view closes nothing; both keys stay open.
    EXPECT_EQ(w->views()->openKeys(), (QStringList{"DEPTS", "JOB"}));

    w->chooseItem(QStringLiteral("DEPTS"));
    EXPECT_EQ(view(QStringLiteral("DEPTS")), depts);
    EXPECT_EQ(depts->edit->text(), QStringLiteral("typed"));
    // Coming back to the front counts as a reentry, unlike choosing a view already in front.
    EXPECT_EQ(depts->reentries, 1);
    EXPECT_FALSE(view(QStringLiteral("JOB"))->isVisible());
    EXPECT_EQ(w->views()->currentView(), depts);
}

TEST_F(ViewHostTest, ViewThatDeclinesLeavesThePreviousViewInFront)
{
    setup[QStringLiteral("ORDERS")] = [](FakeView *v) { v->allow = false; };
    w->chooseItem(QStringLiteral("DEPTS"));
    w->chooseItem(QStringLiteral("ORDERS"));
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
    EXPECT_FALSE(w->isOpen(QStringLiteral("ORDERS")));
    EXPECT_TRUE(view(QStringLiteral("DEPTS"))->isVisible());
    // The declining view was made, asked, and then destroyed, and the title never changed.
    EXPECT_EQ(log, (QStringList{"made DEPTS", "made ORDERS", "gone ORDERS"}));
}

TEST_F(ViewHostTest, BothJobCostFacesStayOpenEachInItsOwnView)
{
    w->chooseItem(QStringLiteral("DRAVICKSINGLE"));
    view(QStringLiteral("DRAVICKSINGLE"))->edit->setText(QStringLiteral("00001234"));
    w->chooseItem(QStringLiteral("INTINV"));
    view(QStringLiteral("INTINV"))->edit->setText(QStringLiteral("00005678"));
    w->chooseItem(QStringLiteral("DRAVICKSINGLE"));
    EXPECT_EQ(w->title(), QStringLiteral("Job Cost - Single Job"));
    EXPECT_EQ(view(QStringLiteral("DRAVICKSINGLE"))->edit->text(), QStringLiteral("00001234"));
    EXPECT_EQ(view(QStringLiteral("INTINV"))->edit->text(), QStringLiteral("00005678"));
    // Switching between the two faces makes each only once; neither takes the other's place or
    // state.
    EXPECT_EQ(log.count(QStringLiteral("made DRAVICKSINGLE")) + log.count(QStringLiteral("made INTINV")), 2);
}

TEST_F(ViewHostTest, ViewThatClosesItselfClearsItsFlagAndTheWindowGoesHome)
{
    w->chooseItem(QStringLiteral("DEPTS"));
    emit view(QStringLiteral("DEPTS"))->closeRequested();
    // Runs the pending deleteLater deletions now, so the closed view is really gone before isOpen
    // is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w->isOpen(QStringLiteral("DEPTS")));
    EXPECT_EQ(w->title(), QStringLiteral("Welcome to Dravick"));
    EXPECT_TRUE(w->homePanel()->isVisible());

    w->chooseItem(QStringLiteral("DEPTS")); // made afresh
    // The view closed above was not kept, so a second "made DEPTS" follows.
    EXPECT_EQ(log.count(QStringLiteral("made DEPTS")), 2);
    EXPECT_EQ(w->title(), QStringLiteral("Departments"));
}

TEST_F(ViewHostTest, RefreshRunsInTheRegisteredOrderAndSkipsViewsInTheMiddleOfAnEntry)
{
    w->refreshOpenViews(); // nothing open: nothing happens
    EXPECT_TRUE(log.isEmpty());

    setup[QStringLiteral("ORDERS")] = [](FakeView *v) { v->editing = true; };
    for (const char *k : {"JOB", "DEPTS", "TIMECARD", "INTINV", "ORDERS", "ACTSINGLE"})
        w->chooseItem(QString::fromLatin1(k));
    // ORDERS is in the middle of an entry that could be saved: it is left
    // as it is all the same.
    log.clear();
    w->refreshOpenViews();
    // The lines follow the order numbers 2, 4, 6 and 14, not the order the views were chosen;
    // DEPTS, registered with -1, gets no refresh line, and ORDERS is skipped for its entry.
    EXPECT_EQ(log, (QStringList{"refresh ACTSINGLE", "refresh INTINV", "refresh TIMECARD", "refresh JOB"}));
    EXPECT_EQ(w->title(), QStringLiteral("Activity - Single Job")); // nothing brought to the front
}

TEST_F(ViewHostTest, UnloadingEveryFormClosesEachViewAndLeavesTheMainWindow)
{
    w->hideViews(); // nothing open: nothing made
    EXPECT_TRUE(log.isEmpty());
    w->chooseItem(QStringLiteral("DEPTS"));
    w->chooseItem(QStringLiteral("JOB"));
    // Each open view is destroyed, but the main window itself stays shown and can host views
    // again.
    w->unloadAllForms();
    EXPECT_TRUE(w->views()->openKeys().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("gone DEPTS")));
    EXPECT_TRUE(log.contains(QStringLiteral("gone JOB")));
    EXPECT_TRUE(w->isVisible());
    w->chooseItem(QStringLiteral("JOB"));
    EXPECT_EQ(w->title(), QStringLiteral("Jobs"));
}

TEST_F(ViewHostTest, ToolbarShowsOnlyTheToolsOfTheViewInFront)
{
    setup[QStringLiteral("TECH")] = [](FakeView *v) { v->tools = true; };
    w->chooseItem(QStringLiteral("TECH"));
    // The ASSERT stops the test before first() is called on an empty list.
    ASSERT_EQ(w->toolBar()->actions().size(), 1);
    EXPECT_EQ(w->toolBar()->actions().first()->text(), QStringLiteral("SEND"));
    EXPECT_TRUE(w->toolBar()->isVisible());
    w->chooseItem(QStringLiteral("DEPTS"));
    EXPECT_TRUE(w->toolBar()->actions().isEmpty());
    // With no tools in front the toolbar is hidden, not just emptied.
    EXPECT_FALSE(w->toolBar()->isVisible());
    w->chooseItem(QStringLiteral("TECH"));
    EXPECT_EQ(w->toolBar()->actions().size(), 1);
}

TEST_F(ViewHostTest, HostedViewsControlsCarryItsHelpTopic)
{
    setup[QStringLiteral("JOB")] = [](FakeView *v) { v->help = 22; };
    w->chooseItem(QStringLiteral("JOB"));
    EXPECT_EQ(helpContextOf(view(QStringLiteral("JOB"))->edit), 22);
    // The list bar keeps a topic of its own rather than the hosted view's.
    EXPECT_EQ(helpContextOf(w->listBar()), 10);
    // A control the view makes after it was hosted has its topic too, and
    // every control names its view for the help's page of it.
    auto *later = new QLineEdit(view(QStringLiteral("JOB")));
    EXPECT_EQ(helpContextOf(later), 22);
    EXPECT_EQ(helpViewOf(later), QStringLiteral("JOB"));
    // A control outside any hosted view names no view.
    EXPECT_EQ(helpViewOf(w->listBar()), QString());
}

} // namespace
