// The record-maintenance pattern, driven through the products view, and
// through every master-data view where each names its records.
#include "MasterDataFixture.h"

#include "masterdata/DepartmentsView.h"
#include "masterdata/EmployeesView.h"
#include "masterdata/OperationsView.h"
#include "masterdata/ProductsView.h"

#include <functional>

namespace dk::test {

using masterdata::ProductsView;
using Mode = viewkit::MaintenanceView::Mode;

class MaintenanceViewTest : public MasterDataTest {
protected:
    ProductsView *openView()
    {
        auto *v = new ProductsView;
        show(v);
        return v;
    }
    QString shownId(QWidget *v) { return label(v, QStringLiteral("lblProductID")); }
};

TEST_F(MaintenanceViewTest, BrowseKeysMoveThroughTheRowsAndStopAtTheEnds)
{
    auto *v = openView();
    EXPECT_EQ(shownId(v), "01");
    EXPECT_EQ(label(v, "lblDesc"), "Business cards");
    struct Step { Qt::Key key; Qt::KeyboardModifiers mods; const char *expected; };
    const Step steps[] = {
        {Qt::Key_PageUp, Qt::NoModifier, "01"},      // already on the first row
        {Qt::Key_PageDown, Qt::NoModifier, "02"},
        {Qt::Key_PageDown, Qt::NoModifier, "03"},
        {Qt::Key_End, Qt::NoModifier, "06"},
        {Qt::Key_PageDown, Qt::NoModifier, "06"},    // already on the last row
        {Qt::Key_PageUp, Qt::NoModifier, "05"},
        {Qt::Key_PageUp, Qt::ControlModifier, "01"}, // Ctrl+PgUp as Home
        {Qt::Key_PageDown, Qt::ControlModifier, "06"},
        {Qt::Key_Home, Qt::NoModifier, "01"},
        {Qt::Key_PageDown, Qt::ShiftModifier, "01"}, // Shift+PgDn is not a move
    };
    for (const auto &s : steps) {
        key(v, s.key, s.mods);
        EXPECT_EQ(shownId(v), s.expected) << "after key " << s.key;
        EXPECT_EQ(v->mode(), Mode::Browse);
    }
    // The navigation bar's buttons do the same.
    click(v, "navLast");
    EXPECT_EQ(shownId(v), "06");
    click(v, "navPrevious");
    EXPECT_EQ(shownId(v), "05");
    click(v, "navFirst");
    click(v, "navNext");
    EXPECT_EQ(shownId(v), "02");
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(MaintenanceViewTest, AnEmptyTableOffersOnlyAdding)
{
    exec("DELETE FROM PROD");
    auto *v = openView();
    EXPECT_FALSE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F2})
        key(v, k);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << "no delete question without a row";

    // The very first add, cancelled, leaves the view in browse mode.
    key(v, Qt::Key_Insert);
    EXPECT_EQ(v->mode(), Mode::Adding);
    type(v, "txtProductID", "01");
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(shownId(v), "");
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD").toInt(), 0);

    // Then a real one.
    key(v, Qt::Key_Insert);
    type(v, "txtProductID", "01");
    type(v, "txtDesc", "Labels");
    key(v, Qt::Key_F10);
    EXPECT_EQ(rows("SELECT PRODUCTID, \"DESC\" FROM PROD"), QStringList{"01|Labels"});
    EXPECT_TRUE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
}

TEST_F(MaintenanceViewTest, AddSaveEditAndCancelByKeysAndButtons)
{
    auto *v = openView();
    // Ins starts a new row; the first box has the focus.
    key(v, Qt::Key_Insert);
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_TRUE(box(v, "txtProductID")->hasFocus());
    EXPECT_FALSE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
    type(v, "txtProductID", "07");
    type(v, "txtDesc", "Postcards");
    // Ins while adding is swallowed: the typing stays.
    key(v, Qt::Key_Insert);
    EXPECT_EQ(box(v, "txtProductID")->text(), "07");
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(shownId(v), "07");
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '07'"), QStringList{"Postcards"});

    // F2 edits the shown row, Esc drops what was typed.
    key(v, Qt::Key_F2);
    EXPECT_EQ(v->mode(), Mode::Editing);
    type(v, "txtDesc", "Picture postcards");
    key(v, Qt::Key_Escape);
    EXPECT_EQ(label(v, "lblDesc"), "Postcards");
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '07'"), QStringList{"Postcards"});

    // The Edit button and Save do the same as F2 and F10.
    click(v, "btnEdit");
    type(v, "txtDesc", "Picture postcards");
    click(v, "btnAction0");
    EXPECT_EQ(label(v, "lblDesc"), "Picture postcards");
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '07'"), QStringList{"Picture postcards"});

    // The bar's add, then its cancel.
    click(v, "navAdd");
    type(v, "txtProductID", "08");
    click(v, "navCancel");
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD").toInt(), 7);
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(MaintenanceViewTest, CancellingAnAddReturnsToTheRowWhereEditingLastStarted)
{
    auto *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(shownId(v), "03");
    key(v, Qt::Key_Insert);
    key(v, Qt::Key_Escape);
    EXPECT_EQ(shownId(v), "01") << "nothing was edited since load: back to the first row";

    key(v, Qt::Key_End);
    key(v, Qt::Key_F2);
    key(v, Qt::Key_Escape);
    key(v, Qt::Key_Home);
    key(v, Qt::Key_Insert);
    key(v, Qt::Key_Escape);
    EXPECT_EQ(shownId(v), "06");
}

TEST_F(MaintenanceViewTest, DeleteAsksAndRepositions)
{
    auto *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);
    m_prompter.answer(Prompter::Answer::No);
    key(v, Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked().first().title, "Delete Rows");
    EXPECT_EQ(m_prompter.asked().first().text, "Choose Yes to delete the current record or No to exit.\n\nProduct 03 (Brochures)");
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD").toInt(), 6);

    // Any other row: the one before it becomes current.
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD WHERE PRODUCTID = '03'").toInt(), 0);
    EXPECT_EQ(shownId(v), "02");

    // The first row: the new first row becomes current.
    key(v, Qt::Key_Home);
    m_prompter.answer(Prompter::Answer::Yes);
    click(v, "navDelete");
    EXPECT_EQ(shownId(v), "02");
    key(v, Qt::Key_PageUp);
    EXPECT_EQ(shownId(v), "02");

    // The last remaining row: nothing is left to edit.
    exec("DELETE FROM PROD WHERE PRODUCTID <> '02'");
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD").toInt(), 0);
    EXPECT_EQ(shownId(v), "");
    EXPECT_FALSE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
}

TEST_F(MaintenanceViewTest, BlankRequiredFieldsAndRefusedEntriesLoseNothing)
{
    auto *v = openView();
    // A new row nothing was typed into is dropped without a word.
    key(v, Qt::Key_Insert);
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD").toInt(), 6);

    // A blank required field in a row with other entries: said, and kept.
    key(v, Qt::Key_Insert);
    type(v, "txtProductID", "09");
    type(v, "txtDesc", "   ");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), "Desc must not be blank.");
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_EQ(box(v, "txtProductID")->text(), "09");
    EXPECT_EQ(scalar("SELECT count(*) FROM PROD").toInt(), 6);

    // A key already in use: said, and kept.
    type(v, "txtProductID", "04");
    type(v, "txtDesc", "Posters");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), "Product ID 04 is already in use.");
    EXPECT_EQ(v->mode(), Mode::Adding);
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '04'"), QStringList{"Flyers"});
    type(v, "txtProductID", "09");
    key(v, Qt::Key_F10);
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '09'"), QStringList{"Posters"});

    // Blanking the description of a stored row.
    key(v, Qt::Key_F2);
    type(v, "txtDesc", "");
    click(v, "btnAction0");
    EXPECT_EQ(m_prompter.lastMessage(), "Desc must not be blank.");
    EXPECT_EQ(v->mode(), Mode::Editing);
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '09'"), QStringList{"Posters"});
}

TEST_F(MaintenanceViewTest, LeavingAnEditedRowSavesItThroughTheChecks)
{
    auto *v = openView();
    key(v, Qt::Key_F2);
    type(v, "txtDesc", "Cards");
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(shownId(v), "02");
    EXPECT_EQ(rows("SELECT \"DESC\" FROM PROD WHERE PRODUCTID = '01'"), QStringList{"Cards"});

    // A change the checks refuse keeps the user on the row.
    key(v, Qt::Key_F2);
    type(v, "txtProductID", "01");
    click(v, "navNext");
    EXPECT_EQ(m_prompter.lastMessage(), "Product ID 01 is already in use.");
    EXPECT_EQ(v->mode(), Mode::Editing);
    EXPECT_EQ(label(v, "lblProductID"), "02");

    // An edit with no change moves on without writing.
    type(v, "txtProductID", "02");
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(shownId(v), "03");
}

TEST_F(MaintenanceViewTest, FindGoesToTheFirstMatchingKey)
{
    auto *v = openView();
    m_prompter.answerText("04");
    key(v, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(shownId(v), "04");
    m_prompter.answerText("77");
    click(v, "navFind");
    EXPECT_EQ(shownId(v), "04");
    EXPECT_EQ(m_prompter.lastMessage(), "No record was found for \"77\".");
}

// Each master-data view names the record a delete is asked about, under
// the question: No deletes nothing. When another station has deleted the
// record shown meanwhile, Yes deletes nothing either (that is said in
// "Record Changed"), and the view, now on the record nearest to it, says
// so beside the record, naming the one gone and the one shown.
TEST_F(MaintenanceViewTest, EachViewNamesTheRecordItDeletesAndTheRecordGone)
{
    const struct {
        const char *name;
        std::function<viewkit::MaintenanceView *()> make;
        const char *keyLabel;
        const char *table;
        const char *goneWhere; // the record shown first, as another station deletes it
        const char *named;     // under the delete question
        const char *next;      // the key shown after the refused delete
        const char *note;
    } cases[] = {
        // Operations first: the departments' case takes department 01 away.
        {"Operations", [] { return new masterdata::OperationsView; }, "lblOpCode", "OPN", "DEPTID = '01' AND OPN = '001'",
         "Operation 001 (Design and layout)", "002",
         "Operation 001 (Design and layout) is no longer on file. You now see operation 002 (Proofing), the one nearest to it."},
        {"Departments", [] { return new masterdata::DepartmentsView; }, "lblDeptID", "DEPTS", "DEPTID = '01'",
         "Department 01 (Prepress)", "02",
         "Department 01 (Prepress) is no longer on file. You now see department 02 (Press), the one nearest to it."},
        {"Employees", [] { return new masterdata::EmployeesView; }, "lblEmplID", "EMPLOYEES", "EMPLID = '01'",
         "Employee 01 (Maria Alvarez)", "02",
         "Employee 01 (Maria Alvarez) is no longer on file. You now see employee 02 (Tom Becker), the one nearest to it."},
        {"Products", [] { return new ProductsView; }, "lblProductID", "PROD", "PRODUCTID = '01'", "Product 01 (Business cards)", "02",
         "Product 01 (Business cards) is no longer on file. You now see product 02 (Letterhead), the one nearest to it."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        viewkit::MaintenanceView *v = c.make();
        show(v);
        const QString all = QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(c.table));
        const QStringList before = rows(all);
        m_prompter.answer(Prompter::Answer::No);
        key(v, Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(m_prompter.asked().size(), 1);
        EXPECT_EQ(m_prompter.asked().first().title, "Delete Rows");
        EXPECT_EQ(m_prompter.lastMessage(),
                  QStringLiteral("Choose Yes to delete the current record or No to exit.\n\n") + QString::fromLatin1(c.named));
        EXPECT_EQ(rows(all), before) << "No deletes nothing";
        m_prompter.clear();

        exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QString::fromLatin1(c.table), QString::fromLatin1(c.goneWhere)));
        const QStringList left = rows(all);
        ASSERT_EQ(left.size(), before.size() - 1);
        m_prompter.answer(Prompter::Answer::Yes);
        key(v, Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(m_prompter.asked().size(), 2);
        EXPECT_EQ(m_prompter.asked().last().title, "Record Changed");
        EXPECT_EQ(rows(all), left) << "Yes deletes nothing but the record named";
        EXPECT_EQ(label(v, QString::fromLatin1(c.keyLabel)), QString::fromLatin1(c.next));
        const auto *note = v->findChild<QLabel *>(QStringLiteral("lblRecordNote"));
        ASSERT_TRUE(note) << "the view says nothing of the record gone";
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QString::fromLatin1(c.note));

        // The note goes with the next move.
        key(v, Qt::Key_PageDown);
        EXPECT_FALSE(note->isVisible());
        EXPECT_EQ(note->text(), QString());
        m_prompter.clear();
        closeWindows();
    }
}

} // namespace dk::test
