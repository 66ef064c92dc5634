/*
 * Checks that registering the master-data views puts each view and dialog into the shared view
 * registry under its list-bar key, and that a view whose table is gone declines to be hosted. The
 * fixture's TearDown empties the registry, so each test registers afresh.
 */
#include "MasterDataFixture.h"

#include "masterdata/MasterDataViews.h"
#include "masterdata/BreakCodesDialog.h"
#include "masterdata/StockMarkupDialog.h"
#include "viewkit/HostedView.h"
#include "viewkit/ViewRegistry.h"

namespace dk::test {

class RegistrationTest : public MasterDataTest {
protected:
    void TearDown() override
    {
        // The registry is a single process-wide instance, so entries left by one test would
        // otherwise be seen by the next. It is emptied before the base fixture tears down.
        viewkit::ViewRegistry::instance().clear();
        MasterDataTest::TearDown();
    }
};

TEST_F(RegistrationTest, ViewsAndDialogsAreReachedByTheirListBarKeys)
{
    dk::registerMasterDataViews();
    auto &r = viewkit::ViewRegistry::instance();
    struct Expect { const char *key, *title, *form; int help; };
    const Expect views[] = {
        {"PROD", "Products", "frmProd", 21},
        {"EMPL", "Employees", "frmEmpl", 20},
        {"DEPTS", "Departments", "frmDepts", 18},
        {"OPN", "Operations", "frmOps", 19},
    };
    for (const auto &e : views) {
        const viewkit::ViewEntry *entry = r.view(e.key);
        ASSERT_NE(entry, nullptr) << e.key;
        EXPECT_EQ(entry->title, e.title);
        EXPECT_EQ(entry->refreshOrder, -1);
        // The unique_ptr takes the view that create() builds and deletes it at the end of each
        // pass.
        std::unique_ptr<viewkit::HostedView> v(entry->create());
        EXPECT_EQ(v->objectName(), e.form);
        EXPECT_EQ(v->helpContext(), e.help);
        EXPECT_TRUE(v->mayHost());
    }

    ASSERT_TRUE(r.action("CONCUR"));
    r.action("CONCUR")();
    ASSERT_NE(masterdata::BreakCodesDialog::instance(), nullptr);
    EXPECT_TRUE(masterdata::BreakCodesDialog::instance()->isVisible());
    masterdata::hideMasterDataDialogs();
    EXPECT_FALSE(masterdata::BreakCodesDialog::instance()->isVisible());

    ASSERT_TRUE(r.action("MARKUP"));
    r.action("MARKUP")();
    auto *markup = masterdata::StockMarkupDialog::instance();
    ASSERT_NE(markup, nullptr);
    // Running the action a second time gives back the same dialog instance instead of a second
    // one.
    r.action("MARKUP")();
    EXPECT_EQ(masterdata::StockMarkupDialog::instance(), markup);
}

TEST_F(RegistrationTest, AViewOnAMissingTableSaysSoInsteadOfShowing)
{
    // The table is dropped before registration, so the Departments view refuses mayHost() and
    // leaves a message with the prompter.
    exec("DROP TABLE DEPTS");
    dk::registerMasterDataViews();
    std::unique_ptr<viewkit::HostedView> v(viewkit::ViewRegistry::instance().view("DEPTS")->create());
    EXPECT_FALSE(v->mayHost());
    EXPECT_EQ(m_prompter.lastMessage(), "The table DEPTS is missing from the database.");
}

} // namespace dk::test
