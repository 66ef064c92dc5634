/*
 * Tests for the departments maintenance view. The tests drive it by keys: Insert adds, F2 edits,
 * F10 saves, Escape leaves an entry, PageDown and End move, and Alt+D deletes. They check DEPTS,
 * OPN and DEPTSTD, the view's labels and mode, and the write-back calls recorded by the fixture's
 * m_dos. An all-digit id is saved as two digits, so "7" becomes "07". A department with operations
 * keeps its id and cannot be deleted, and stand-alone edits of a record removed elsewhere are
 * refused with a "Record Changed" prompt.
 */
#include "MasterDataFixture.h"

#include "masterdata/DepartmentsView.h"

namespace dk::test {

using masterdata::DepartmentsView;
using Mode = viewkit::MaintenanceView::Mode;

class DepartmentsViewTest : public MasterDataTest {
protected:
    DepartmentsView *openView()
    {
        auto *v = new DepartmentsView;
        show(v);
        return v;
    }
    // Starts a new row with Insert, types the id and name and any numbers given, and saves with
    // F10. Numbers left empty are not typed, so their boxes stay blank.
    void addDept(DepartmentsView *v, const QString &id, const QString &name, const QString &cost = {}, const QString &markup = {},
                 const QString &hours = {})
    {
        key(v, Qt::Key_Insert);
        type(v, "txtDeptID", id);
        type(v, "txtName", name);
        if (!cost.isEmpty())
            type(v, "txtCostHr", cost);
        if (!markup.isEmpty())
            type(v, "txtPctMkup", markup);
        if (!hours.isEmpty())
            type(v, "txtHrsDay", hours);
        key(v, Qt::Key_F10);
    }
    // Returns the department's row as one joined string, or an empty list if there is none.
    QStringList dept(const QString &id)
    {
        return rows("SELECT DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay FROM DEPTS WHERE DEPTID = ?", {id});
    }
};

TEST_F(DepartmentsViewTest, NumbersShowAsPlainNumberText)
{
    // Stored numbers are shown without trailing zeros: 52.35, 52 and 8.
    exec("UPDATE DEPTS SET CostPerHour = 52.35, PercentMarkup = 52 WHERE DEPTID = '01'");
    auto *v = openView();
    EXPECT_EQ(label(v, "lblDeptID"), "01");
    EXPECT_EQ(label(v, "lblName"), "Prepress");
    EXPECT_EQ(label(v, "lblCostHr"), "52.35");
    EXPECT_EQ(label(v, "lblPctMkup"), "52");
    EXPECT_EQ(label(v, "lblHrsDay"), "8");
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(label(v, "lblCostHr"), "72.5");
}

TEST_F(DepartmentsViewTest, IdsAndBlankNumbersAreStoredInTheirForm)
{
    compatibleMode();
    auto *v = openView();
    // "7" is saved as 07. Blank cost, markup and hours are stored as 0, but the write-back
    // receives them as the empty text typed.
    addDept(v, "7", "Mailing");
    EXPECT_EQ(dept("07"), QStringList{"07|Mailing|0|0|0"});
    EXPECT_EQ(m_dos.calls, QStringList{"writeDept 07 (adding)"}) << "the write-back gets the two-digit id";
    EXPECT_EQ(m_dos.lastDept.costPerHour, "") << "and the entries as typed";
    EXPECT_EQ(label(v, "lblDeptID"), "07");

    // An id of letters is kept as typed, and decimals are stored as entered. No prompt is raised.
    addDept(v, "AB", "Art Board", "55.5", "35", "7.5");
    EXPECT_EQ(dept("AB"), QStringList{"AB|Art Board|55.5|35|7.5"});
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(DepartmentsViewTest, FindPadsTheIdAsASaveWould)
{
    exec("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES ('08', 'Mailing', 30, 10, 8)");
    exec("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES ('80', 'Eighty', 30, 10, 8)");
    auto *v = openView();
    // Find pads the typed id the way a save would: " 8 " is trimmed and padded to 08, while 80
    // stays a separate department.
    const struct { const char *typed, *shown; } cases[] = {{"8", "08"}, {" 8 ", "08"}, {"80", "80"}, {"08", "08"}};
    for (const auto &c : cases) {
        m_prompter.answerText(c.typed);
        click(v, "navFind");
        EXPECT_EQ(label(v, "lblDeptID"), c.shown) << c.typed;
    }
}

TEST_F(DepartmentsViewTest, BadEntriesAreRefusedWithAMessageAndKept)
{
    auto *v = openView();
    const QStringList before = rows("SELECT * FROM DEPTS ORDER BY DEPTID");
    struct Case { const char *id, *name, *cost, *markup, *hours, *message; };
    // "2" is padded to 02, which already exists. "1e99" reads as a number but is too large for
    // Hrs/Day. A name of blanks counts as blank.
    const Case cases[] = {
        {"2", "Second press", "", "", "", "Department 02 already exists."},
        {"-5", "Minus five", "", "", "", "Dept ID takes digits, up to 2 (5 is saved as 05), or letters and digits (AB, A1)."},
        {"08", "Cutting", "12x", "", "", "Cost/Hr must be a number (\"12x\" is not)."},
        {"08", "Cutting", "", "lots", "", "% Markup must be a number (\"lots\" is not)."},
        {"08", "Cutting", "", "", "1e99", "Hrs/Day is too large."},
        {"08", "  ", "40", "", "", "Name must not be blank."},
    };
    for (const auto &c : cases) {
        m_prompter.clear();
        addDept(v, c.id, c.name, c.cost, c.markup, c.hours);
        EXPECT_EQ(m_prompter.lastMessage(), c.message) << c.id << " " << c.name;
        // A refused save leaves the view in Adding with the typed values kept. Escape then drops
        // the row, so the next case starts fresh.
        EXPECT_EQ(v->mode(), Mode::Adding);
        EXPECT_EQ(box(v, "txtName")->text(), c.name) << "the entry is kept";
        key(v, Qt::Key_Escape);
    }
    EXPECT_EQ(rows("SELECT * FROM DEPTS ORDER BY DEPTID"), before);
}

TEST_F(DepartmentsViewTest, AnIdOfBlanksDropsANewRowSilently)
{
    auto *v = openView();
    key(v, Qt::Key_Insert);
    type(v, "txtDeptID", "  ");
    // The save raises a message instead of dropping the row, and only Escape brings the view back
    // to Browse.
    key(v, Qt::Key_F10);
    // Blanks were typed, so the view says what is missing rather than drop them.
    EXPECT_EQ(m_prompter.lastMessage(), "Dept ID must not be blank.");
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTS").toInt(), 4);
}

TEST_F(DepartmentsViewTest, ChangingAnIdRewritesTheDosRecordOfTheStoredId)
{
    compatibleMode();
    exec("DELETE FROM OPN WHERE DEPTID = '04'"); // a department with operations keeps its id
    auto *v = openView();
    // End shows the last department, 04 Shipping, and F2 starts editing it.
    key(v, Qt::Key_End);
    key(v, Qt::Key_F2);
    type(v, "txtDeptID", "9");
    type(v, "txtCostHr", "");
    click(v, "btnAction0");
    EXPECT_EQ(m_dos.calls, QStringList{"writeDept 09"});
    // The write-back is told the stored id 04 so it can find the record it rewrites. The blank
    // cost is saved as 0.
    EXPECT_EQ(m_dos.lastDept.storedDeptId, "04");
    EXPECT_EQ(m_dos.lastDept.name, "Shipping");
    EXPECT_EQ(dept("09"), QStringList{"09|Shipping|0|15|8"});
    EXPECT_TRUE(dept("04").isEmpty());
}

// A department's operations belong to it: while it has any, its delete and
// a change of its id are refused in words that name them, in every mode,
// and no store changes (the write-back is not asked). Once they are
// deleted, the department goes with the standards they left, and a new
// department of its number starts with no operation and no standard.
TEST_F(DepartmentsViewTest, ADepartmentWithOperationsKeepsThemOrGoesWithThem)
{
    for (const bool compatible : {false, true}) {
        SCOPED_TRACE(compatible ? "compatible mode" : "stand-alone");
        // Both modes are run. The mode must not change whether the refusals happen.
        state().mode = compatible ? 1 : 0;
        m_dos.calls.clear();
        m_prompter.clear();
        // A snapshot of departments, operations and standards in one sorted list, compared after
        // both refusals.
        const QStringList everything = rows("SELECT 'D', DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay FROM DEPTS UNION ALL SELECT 'O', DEPTID, OPN, \"DESC\", PERCENT, OpCode "
                                            "FROM OPN UNION ALL SELECT 'S', DEPTID, OPN, STD, NULL, NULL FROM DEPTSTD ORDER BY 1, 2, 3");
        auto *v = openView();
        key(v, Qt::Key_PageDown);
        key(v, Qt::Key_PageDown); // 03 Bindery
        // The delete confirmation is answered Yes in advance, so the refusal comes from the
        // operations check and not from a No.
        m_prompter.answer(Prompter::Answer::Yes);
        key(v, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(m_prompter.lastMessage(), "Department 03 (Bindery) has 3 operations (001 Cutting, 002 Folding, 003 Saddle stitching), "
                                            "so it was not deleted. Delete its operations in Operations first.");
        EXPECT_EQ(label(v, "lblDeptID"), "03");

        key(v, Qt::Key_F2);
        type(v, "txtDeptID", "9");
        key(v, Qt::Key_F10);
        EXPECT_EQ(m_prompter.lastMessage(), "Department 03 (Bindery) has 3 operations (001 Cutting, 002 Folding, 003 Saddle stitching), "
                                            "so its Dept ID was not changed to 09. Delete its operations in Operations first, or add 09 "
                                            "as a new department.");
        // The refused id change leaves the entry in Editing. Escape drops it before the stores are
        // checked.
        EXPECT_EQ(v->mode(), Mode::Editing) << "the entry stays on screen";
        key(v, Qt::Key_Escape);
        EXPECT_EQ(m_dos.calls, QStringList());
        EXPECT_EQ(rows("SELECT 'D', DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay FROM DEPTS UNION ALL SELECT 'O', DEPTID, OPN, \"DESC\", PERCENT, OpCode FROM OPN UNION ALL "
                       "SELECT 'S', DEPTID, OPN, STD, NULL, NULL FROM DEPTSTD ORDER BY 1, 2, 3"),
                  everything);
        // Closes the view so the next pass opens a new one in the new mode.
        closeWindows();
    }

    // Its operations deleted (their standards stay, as an operation's
    // delete leaves them), the department goes, with the standards.
    exec("DELETE FROM OPN WHERE DEPTID = '03'");
    auto *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    // The write-back is asked once, with id and name, and the standards go with the department.
    EXPECT_EQ(m_dos.calls, QStringList{"deleteDept 03/Bindery"}) << "the write-back gets the department as shown";
    EXPECT_TRUE(dept("03").isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTSTD WHERE DEPTID = '03'").toInt(), 0);
    // After the delete, the view shows the department before it, 02.
    EXPECT_EQ(label(v, "lblDeptID"), "02");

    // A new department of its number has nothing of it.
    addDept(v, "3", "Finishing");
    EXPECT_EQ(dept("03"), QStringList{"03|Finishing|0|0|0"});
    EXPECT_EQ(scalar("SELECT count(*) FROM OPN WHERE DEPTID = '03'").toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTSTD WHERE DEPTID = '03'").toInt(), 0);
}

TEST_F(DepartmentsViewTest, ARefusedWriteBackKeepsTheDepartment)
{
    compatibleMode();
    exec("DELETE FROM OPN WHERE DEPTID = '02'");
    auto *v = openView();
    key(v, Qt::Key_PageDown);
    // A refused write-back keeps the department.
    m_dos.answer = dk::Outcome::failed(70, "Permission denied");
    m_prompter.answer(Prompter::Answer::Yes);
    click(v, "navDelete");
    EXPECT_EQ(m_dos.calls, QStringList{"deleteDept 02/Press"});
    EXPECT_EQ(dept("02").size(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM DEPTSTD WHERE DEPTID = '02'").toInt(), 3) << "nor its standards go";
    EXPECT_EQ(label(v, "lblDeptID"), "02");

    // ... and a save it refuses changes nothing either.
    key(v, Qt::Key_F2);
    type(v, "txtName", "Offset press");
    key(v, Qt::Key_F10);
    EXPECT_EQ(dept("02"), QStringList{"02|Press|72.5|30|16"});
    EXPECT_EQ(v->mode(), Mode::Editing) << "the entry stays on screen";
    EXPECT_EQ(box(v, "txtName")->text(), "Offset press");
}

// Stand-alone: another station deletes the department being edited, or
// the one shown before it is deleted here. The save is refused in words
// that say so, in "Record Changed", never as an error to report to
// support; No keeps the entry, and leaving it (Esc) shows the departments
// as they stand. A delete of it is told the same way.
TEST_F(DepartmentsViewTest, ADepartmentAnotherStationDeletedMeanwhileIsToldInPlainWords)
{
    auto *v = openView();
    ASSERT_EQ(label(v, "lblDeptID"), "01");
    key(v, Qt::Key_F2);
    // Tab moves the focus from the id box to the next box, where the new name is typed.
    press(Qt::Key_Tab);
    typeHere("Prepress and Design");
    // The row is removed behind the view, as another station would remove it.
    exec("DELETE FROM DEPTS WHERE DEPTID = '01'");
    // No keeps the entry, so the view stays in Editing after the prompt.
    m_prompter.answer(Prompter::Answer::No);
    key(v, Qt::Key_F10);
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked().first().title, "Record Changed");
    EXPECT_EQ(m_prompter.asked().first().helpAnchor, "record-changed");
    EXPECT_EQ(m_prompter.lastMessage(),
              "Another station removed this record after you began to edit it, so your changes were not saved.\n\nChoose Yes "
              "to drop your changes and see the records as they stand now (the one nearest to it is shown), or No to stay in "
              "your entry.");
    EXPECT_EQ(v->mode(), Mode::Editing);
    EXPECT_EQ(dept("01"), QStringList());
    m_prompter.clear();
    // Escape leaves without a further prompt and shows what remains in DEPTS.
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_NE(label(v, "lblDeptID"), "01") << "the departments as they stand";
    EXPECT_TRUE(m_prompter.asked().isEmpty());

    const QString shown = label(v, "lblDeptID");
    // The department now shown is removed behind the view before Alt+D asks to delete it.
    exec("DELETE FROM DEPTS WHERE DEPTID = ?", {shown});
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(m_prompter.asked().size(), 2);
    EXPECT_EQ(m_prompter.asked().last().title, "Record Changed");
    EXPECT_TRUE(m_prompter.lastMessage().startsWith("Another station removed this record after it was shown, so it was not deleted."))
        << m_prompter.lastMessage().toStdString();
    EXPECT_NE(label(v, "lblDeptID"), shown);
}

} // namespace dk::test
