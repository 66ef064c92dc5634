/*
 * Tests the operations view against the sample shop. They cover choosing a department by a typed
 * id or by the department strip's own buttons, keys moving among that department's operations,
 * saving operations with their standards in DEPTSTD, refusing bad entries, and the DOS write-back
 * calls the fixture records. Each test opens the view through openView, which shows it and then
 * calls afterHosted. chooseDept types an id and presses Return. opn and std read OPN and DEPTSTD
 * back, so the checks cover what was stored, not only what is shown.
 */
#include "MasterDataFixture.h"

#include "masterdata/OperationsView.h"

namespace dk::test {

using masterdata::OperationsView;
using Mode = viewkit::MaintenanceView::Mode;

class OperationsViewTest : public MasterDataTest {
protected:
    OperationsView *openView()
    {
        auto *v = new OperationsView;
        show(v);
        v->afterHosted();
        return v;
    }
    void chooseDept(OperationsView *v, const QString &typed)
    {
        type(v, "txtDeptID", typed);
        // Typing only fills the box; Return is what makes the view look the department up.
        QTest::keyClick(box(v, "txtDeptID"), Qt::Key_Return);
        settle();
    }
    QStringList opn(const QString &dept, const QString &op)
    {
        // Rows come joined by '|', as in "04|007|Shrink wrap|0|04007"; the last column is the
        // department id followed by the operation number.
        return rows("SELECT DEPTID, OPN, \"DESC\", PERCENT, OpCode FROM OPN WHERE DEPTID = ? AND OPN = ?", {dept, op});
    }
    QVariant std(const QString &dept, const QString &op)
    {
        return scalar("SELECT STD FROM DEPTSTD WHERE DEPTID = ? AND OPN = ?", {dept, op});
    }
};

TEST_F(OperationsViewTest, TheDepartmentIsChosenByIdOrByItsButtons)
{
    auto *v = openView();
    // The view opens on the first department, 01, at its first operation, with the focus in the
    // department box.
    EXPECT_EQ(box(v, "txtDeptID")->text(), "01");
    EXPECT_TRUE(box(v, "txtDeptID")->hasFocus());
    EXPECT_EQ(label(v, "lblName"), "Prepress");
    EXPECT_EQ(label(v, "lblOpCode"), "001");
    EXPECT_EQ(label(v, "lblDesc"), "Design and layout");
    EXPECT_EQ(label(v, "lblStd"), "2");

    // A typed "3" is filled out to "03".
    chooseDept(v, "3");
    EXPECT_EQ(box(v, "txtDeptID")->text(), "03");
    EXPECT_EQ(label(v, "lblName"), "Bindery");
    EXPECT_EQ(label(v, "lblDesc"), "Cutting");
    EXPECT_EQ(label(v, "lblStd"), "3000");
    // End moves to the department's last operation, not to the last department.
    key(v, Qt::Key_End);
    EXPECT_EQ(label(v, "lblDesc"), "Saddle stitching");
    EXPECT_EQ(label(v, "lblStd"), "1500");

    // None of these moves asks or tells the user anything.
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

// A Dept ID not on file is told, naming it as it is kept: the department
// shown stays, and what was typed stays in the box, selected, so that the
// next keys replace it.
TEST_F(OperationsViewTest, ADepartmentNotOnFileIsToldAndTheEntryKept)
{
    auto *v = openView();
    chooseDept(v, "3");
    // The message pads the id ("5" becomes 05), while the box keeps the text exactly as typed.
    const struct {
        const char *typed;
        const char *told;
    } cases[] = {
        {"5", "Department 05 is not on file."},
        {"99", "Department 99 is not on file."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        m_prompter.clear();
        chooseDept(v, QString::fromLatin1(c.typed));
        EXPECT_EQ(m_prompter.messages(), QStringList{QString::fromLatin1(c.told)});
        EXPECT_EQ(box(v, "txtDeptID")->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(box(v, "txtDeptID")->selectedText(), QString::fromLatin1(c.typed));
        EXPECT_TRUE(box(v, "txtDeptID")->hasFocus());
        EXPECT_EQ(label(v, "lblName"), "Bindery") << "the department shown stays";
        EXPECT_EQ(label(v, "lblDesc"), "Cutting");
    }
}

TEST_F(OperationsViewTest, TheDepartmentStripHasItsOwnMoves)
{
    auto *v = openView();
    // The department strip is found by its object name; its navigation buttons move among
    // departments only.
    auto *strip = v->findChild<QWidget *>("Data2");
    ASSERT_NE(strip, nullptr);
    QTest::mouseClick(strip->findChild<QAbstractButton *>("navLast"), Qt::LeftButton);
    EXPECT_EQ(label(v, "lblName"), "Shipping");
    EXPECT_EQ(label(v, "lblDesc"), "Packing and delivery");
    QTest::mouseClick(strip->findChild<QAbstractButton *>("navPrevious"), Qt::LeftButton);
    EXPECT_EQ(label(v, "lblName"), "Bindery");
    // Keys move among the operations, never the departments.
    key(v, Qt::Key_PageDown);
    // The department stays Bindery; the operation moved from Cutting to Folding.
    EXPECT_EQ(label(v, "lblName"), "Bindery");
    EXPECT_EQ(label(v, "lblDesc"), "Folding");
    // A department added meanwhile is there when the view is chosen again.
    exec("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES ('05', 'Mailing', 30, 10, 8)");
    // reentered reloads the departments but keeps Bindery current, so the added one is reached
    // only by navLast.
    v->reentered();
    EXPECT_EQ(label(v, "lblName"), "Bindery");
    QTest::mouseClick(strip->findChild<QAbstractButton *>("navLast"), Qt::LeftButton);
    EXPECT_EQ(label(v, "lblName"), "Mailing");
}

TEST_F(OperationsViewTest, ANewOperationGetsItsCodeAndStandard)
{
    // compatibleMode makes saves call the write-back hooks, so m_dos.calls fills.
    compatibleMode();
    auto *v = openView();
    chooseDept(v, "4");
    // Department 04 is Shipping, as lastOpn.deptName shows below.
    key(v, Qt::Key_Insert);
    EXPECT_EQ(box(v, "txtStd")->text(), "0") << "a new operation starts with the standard 0";
    type(v, "txtOpCode", "7");
    type(v, "txtDesc", "Shrink wrap");
    type(v, "txtStd", "2500");
    key(v, Qt::Key_F10); // a blank % Cost is stored as 0
    // The typed "7" is stored as 007, and OpCode joins it to the department: 04 + 007 gives 04007.
    EXPECT_EQ(opn("04", "007"), QStringList{"04|007|Shrink wrap|0|04007"});
    EXPECT_EQ(m_dos.lastOpn.percent, "0");
    // F2 edits the operation just saved, so the second write-back is an edit of the same code.
    key(v, Qt::Key_F2);
    type(v, "txtPctCost", "80");
    key(v, Qt::Key_F10);
    EXPECT_EQ(opn("04", "007"), QStringList{"04|007|Shrink wrap|80|04007"});
    EXPECT_EQ(std("04", "007").toDouble(), 2500.0);
    // The code as it is stored, in the new operation's write-back and the edit's.
    EXPECT_EQ(m_dos.calls, (QStringList{"writeOpn 04 007", "writeOpn 04 007"}));
    EXPECT_EQ(m_dos.lastOpn.deptName, "Shipping");
    EXPECT_EQ(m_dos.lastOpn.std, "2500");

    // After Home, End lands on 007, which shows the new operation sorts last in 04.
    key(v, Qt::Key_Home);
    key(v, Qt::Key_End);
    EXPECT_EQ(label(v, "lblOpCode"), "007");
    EXPECT_EQ(label(v, "lblStd"), "2500");

    // Saved unchanged, a new operation's standard is 0.
    key(v, Qt::Key_Insert);
    type(v, "txtOpCode", "8");
    type(v, "txtDesc", "Labels");
    type(v, "txtPctCost", "100");
    key(v, Qt::Key_F10);
    // txtStd was never typed, so the starting 0 is what gets saved.
    EXPECT_EQ(std("04", "008").toDouble(), 0.0);
}

TEST_F(OperationsViewTest, StandardsAreWrittenForTheOneOperation)
{
    auto *v = openView();
    chooseDept(v, "2");
    key(v, Qt::Key_PageDown);
    // Snapshot of every other standard row, to prove that the save touches only 02/002.
    const QStringList others = rows("SELECT * FROM DEPTSTD WHERE NOT (DEPTID = '02' AND OPN = '002') ORDER BY DEPTID, OPN");
    key(v, Qt::Key_F2);
    type(v, "txtStd", "5200");
    key(v, Qt::Key_F10);
    EXPECT_EQ(std("02", "002").toDouble(), 5200.0);
    EXPECT_EQ(rows("SELECT * FROM DEPTSTD WHERE NOT (DEPTID = '02' AND OPN = '002') ORDER BY DEPTID, OPN"), others);

    // An operation without a standard row gets one at its next save.
    exec("DELETE FROM DEPTSTD WHERE DEPTID = '02' AND OPN = '003'");
    key(v, Qt::Key_PageDown);
    // With no DEPTSTD row, the label shows 0.
    EXPECT_EQ(label(v, "lblStd"), "0");
    key(v, Qt::Key_F2);
    type(v, "txtStd", "3");
    key(v, Qt::Key_F10);
    EXPECT_EQ(std("02", "003").toDouble(), 3.0);

    // A new number takes the standard along; the old standard row stays.
    key(v, Qt::Key_F2);
    type(v, "txtOpCode", "4");
    key(v, Qt::Key_F10);
    // Renumbering keeps the description and percent; OpCode becomes 02004.
    EXPECT_EQ(opn("02", "004"), QStringList{"02|004|Wash-up|50|02004"});
    EXPECT_EQ(std("02", "004").toDouble(), 3.0);
    EXPECT_EQ(std("02", "003").toDouble(), 3.0);

    // Deleting the operation leaves its standard.
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(opn("02", "004").isEmpty());
    EXPECT_EQ(std("02", "004").toDouble(), 3.0);
}

TEST_F(OperationsViewTest, BadEntriesAreRefusedAndKept)
{
    auto *v = openView();
    const QStringList opnBefore = rows("SELECT * FROM OPN ORDER BY DEPTID, OPN");
    const QStringList stdBefore = rows("SELECT * FROM DEPTSTD ORDER BY DEPTID, OPN");
    // No department is chosen, so the view is on 01, where 002 exists. The cases cover a blank
    // std, a std of letters, a percent above 255, a fractional percent and a signed code.
    struct Case { const char *op, *desc, *pct, *std, *message; };
    const Case cases[] = {
        {"2", "Proofs", "100", "1", "Operation 002 already exists in department 01."},
        {"9", "Scans", "100", "", "Std must be a number (the units per hour)."},
        {"9", "Scans", "100", "fast", "Std must be a number (\"fast\" is not)."},
        {"9", "Scans", "300", "1", "% Cost must be a whole number from 0 to 255."},
        {"9", "Scans", "7.5", "1", "% Cost must be a whole number from 0 to 255."},
        {"-12", "Scans", "100", "1", "Op Code takes digits only, up to 3 (5 is saved as 005)."},
    };
    for (const auto &c : cases) {
        m_prompter.clear();
        key(v, Qt::Key_Insert);
        type(v, "txtOpCode", c.op);
        type(v, "txtDesc", c.desc);
        type(v, "txtPctCost", c.pct);
        type(v, "txtStd", c.std);
        // Each refused save leaves the view Adding; Escape drops the entry so the next Insert
        // starts fresh.
        key(v, Qt::Key_F10);
        EXPECT_EQ(m_prompter.lastMessage(), c.message) << c.op << " " << c.pct << " " << c.std;
        EXPECT_EQ(v->mode(), Mode::Adding);
        key(v, Qt::Key_Escape);
    }
    // Across every case, no OPN or DEPTSTD row changed.
    EXPECT_EQ(rows("SELECT * FROM OPN ORDER BY DEPTID, OPN"), opnBefore);
    EXPECT_EQ(rows("SELECT * FROM DEPTSTD ORDER BY DEPTID, OPN"), stdBefore);
}

TEST_F(OperationsViewTest, ADepartmentWithoutOperations)
{
    // Department 05 exists with no operations.
    exec("INSERT INTO DEPTS (DEPTID, DEPT, CostPerHour, PercentMarkup, HrsDay) VALUES ('05', 'Mailing', 30, 10, 8)");
    auto *v = openView();
    chooseDept(v, "5");
    EXPECT_EQ(label(v, "lblName"), "Mailing");
    EXPECT_EQ(label(v, "lblOpCode"), "");
    // With no operation shown, there is nothing to edit.
    EXPECT_FALSE(v->findChild<QAbstractButton *>("btnEdit")->isEnabled());
    // Insert is allowed in an empty department, and Escape returns to Browse without a prompt.
    key(v, Qt::Key_Insert);
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(OperationsViewTest, NoDepartmentsAtAll)
{
    exec("DELETE FROM DEPTS");
    auto *v = openView();
    EXPECT_EQ(box(v, "txtDeptID")->text(), "");
    EXPECT_EQ(label(v, "lblOpCode"), "");
    // With no department at all, Insert is refused with a message and the view stays in Browse.
    key(v, Qt::Key_Insert);
    EXPECT_EQ(v->mode(), Mode::Browse);
    EXPECT_EQ(m_prompter.lastMessage(),
              "There is no department to add an operation to. Enter the department in the Departments view first.");
}

TEST_F(OperationsViewTest, WriteBackGetsTheDepartmentAndTheStoredOperation)
{
    compatibleMode();
    auto *v = openView();
    chooseDept(v, "3");
    key(v, Qt::Key_PageDown);
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    // The delete write-back gets the department id and the stored operation number.
    EXPECT_EQ(m_dos.calls, QStringList{"deleteOpn 03 002"});
    EXPECT_TRUE(opn("03", "002").isEmpty());

    // A refused outcome is shown as its own text, and no row is stored.
    m_dos.answer = dk::Outcome::refused("Operations must be between 1 and 14");
    key(v, Qt::Key_Insert);
    // "15" is sent as 015, as opn checks below.
    type(v, "txtOpCode", "15");
    type(v, "txtDesc", "Drilling");
    type(v, "txtPctCost", "100");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), "Operations must be between 1 and 14");
    EXPECT_TRUE(opn("03", "015").isEmpty());
    EXPECT_EQ(v->mode(), Mode::Adding) << "the entry stays to be corrected";
}

} // namespace dk::test
