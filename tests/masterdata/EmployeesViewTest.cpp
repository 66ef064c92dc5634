/*
 * Drives the employees maintenance view with keys and typed boxes, then checks the EMPLOYEES
 * table, the labels shown and the write-back calls recorded in m_dos. Only the tests that read
 * m_dos switch on compatible mode; the hours test runs without it. Each test opens its own view
 * and starts from the fixture's rows: employee 01 is shown first, and 03 is "Dana O'Neil".
 */
#include "MasterDataFixture.h"

#include "masterdata/EmployeesView.h"

namespace dk::test {

using masterdata::EmployeesView;
using Mode = viewkit::MaintenanceView::Mode;

class EmployeesViewTest : public MasterDataTest {
protected:
    EmployeesView *openView()
    {
        // The view is handed to the fixture's show, which leaves it open for the keys and clicks
        // that follow.
        auto *v = new EmployeesView;
        show(v);
        return v;
    }
};

TEST_F(EmployeesViewTest, ANewEmployeeWithEveryField)
{
    compatibleMode();
    auto *v = openView();
    key(v, Qt::Key_Insert);
    EXPECT_TRUE(box(v, "txtEmplID")->hasFocus());
    // The hours box shows while a new row is typed; the last check expects it hidden again once
    // the save returns to browsing.
    EXPECT_TRUE(v->findChild<QWidget *>("aacHrsDay")->isVisible());
    type(v, "txtEmplID", "7");
    type(v, "txtSSN", "123-45-6789");
    type(v, "txtName", "Ann O'Hara");
    type(v, "txtAddress", "12 Mill Road");
    type(v, "txtCity", "Port Washington Heights");
    type(v, "txtState", "WI");
    type(v, "txtZip", "53074");
    type(v, "txtPhone", "(262) 555-0199");
    key(v, Qt::Key_F10);
    EXPECT_EQ(rows("SELECT EMPLID, NAME, ADDRESS, CITY, STATE, ZIP, PHONE, SSN, HRSPERDAY FROM EMPLOYEES WHERE EMPLID = '07'"),
              QStringList{"07|Ann O'Hara|12 Mill Road|Port Washington Heights|WI|53074|(262) 555-0199|123-45-6789|0"});
    // The write-back sees the id as it is stored, and the hours as typed.
    EXPECT_EQ(m_dos.calls, QStringList{"writeEmpl 07 (adding)"});
    EXPECT_EQ(m_dos.lastEmpl.hrsDay, "");
    EXPECT_EQ(m_dos.lastEmpl.city, "Port Washington Heights");
    EXPECT_EQ(label(v, "lblEmplID"), "07");
    // Hours left blank are stored and shown as 0, though the write-back got them empty.
    EXPECT_EQ(label(v, "lblHrsDay"), "0");
    EXPECT_FALSE(v->findChild<QWidget *>("aacHrsDay")->isVisible());
}

TEST_F(EmployeesViewTest, HoursAndIdsAreChecked)
{
    auto *v = openView();
    key(v, Qt::Key_F2);
    // A non-number is refused by name, the view stays in editing, and employee 01 keeps 8 hours.
    type(v, "txtHrsDay", "eight");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_prompter.lastMessage(), "Hrs/Day must be a number (\"eight\" is not).");
    EXPECT_EQ(v->mode(), Mode::Editing);
    EXPECT_EQ(scalar("SELECT HRSPERDAY FROM EMPLOYEES WHERE EMPLID = '01'").toDouble(), 8.0);

    // The spin arrows step the hours.
    type(v, "txtHrsDay", "7.5");
    // spinUp adds one hour to what is typed: 7.5 becomes 8.5, which F10 then stores.
    QTest::mouseClick(v->findChild<QAbstractButton *>("spinUp"), Qt::LeftButton);
    EXPECT_EQ(box(v, "txtHrsDay")->text(), "8.5");
    key(v, Qt::Key_F10);
    EXPECT_EQ(scalar("SELECT HRSPERDAY FROM EMPLOYEES WHERE EMPLID = '01'").toDouble(), 8.5);
    EXPECT_EQ(label(v, "lblHrsDay"), "8.5");

    // "3" is employee 03, who exists.
    key(v, Qt::Key_Insert);
    type(v, "txtEmplID", "3");
    type(v, "txtName", "Someone Else");
    key(v, Qt::Key_F10);
    // The refusal keeps the view adding and leaves employee 03's stored name unchanged.
    EXPECT_EQ(m_prompter.lastMessage(), "Employee ID 03 is already in use.");
    EXPECT_EQ(scalar("SELECT NAME FROM EMPLOYEES WHERE EMPLID = '03'").toString(), "Dana O'Neil");
    EXPECT_EQ(v->mode(), Mode::Adding);
}

TEST_F(EmployeesViewTest, EditAndDeleteHandTheStoredIdToTheWriteBack)
{
    compatibleMode();
    auto *v = openView();
    // Two PageDowns from the first row reach employee 03, whose id is then changed to 09.
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_F2);
    type(v, "txtEmplID", "9");
    key(v, Qt::Key_F10);
    EXPECT_EQ(m_dos.calls, QStringList{"writeEmpl 09"});
    // The write-back gets the new id 09 while storedEmplId holds 03, the id the row had in the
    // database before the save.
    EXPECT_EQ(m_dos.lastEmpl.storedEmplId, "03");
    EXPECT_EQ(rows("SELECT NAME FROM EMPLOYEES WHERE EMPLID = '09'"), QStringList{"Dana O'Neil"});

    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(m_dos.calls.last(), "deleteEmpl 09");
    EXPECT_EQ(scalar("SELECT count(*) FROM EMPLOYEES WHERE EMPLID = '09'").toInt(), 0);
}

} // namespace dk::test
