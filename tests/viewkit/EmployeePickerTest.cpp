// The employee picker the time card, the shift screens and employee
// production share: its list, its type-ahead and the employee it names.
#include "ShopTest.h"
#include "WidgetDriver.h"

#include "viewkit/EmployeePicker.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace dk;

namespace {

// Takes exec, rows and open from ShopTest, which sets up the shop database for each test.
class EmployeePickerTest : public test::ShopTest {};

TEST_F(EmployeePickerTest, ListsTheIdsInOrderAndNamesThePickedEmployee)
{
    // The assertions below expect "01" to be listed first, ahead of the added "10".
    exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME, PHONE, SSN) VALUES ('10', 'Ada Lind', '555-0110', '123-45-6789')"));
    viewkit::EmployeePicker picker;
    auto db = open();
    // fill reports success with an empty message.
    ASSERT_EQ(picker.fill(*db).message(), QString());
    QStringList ids;
    for (int i = 0; i < picker.count(); ++i)
        ids << picker.itemText(i);
    // The list must match the database's own EMPLID order exactly.
    EXPECT_EQ(ids, rows(QStringLiteral("SELECT EMPLID FROM EMPLOYEES ORDER BY EMPLID")));
    EXPECT_EQ(picker.emplId(), QStringLiteral("01")) << "the first is picked";
    EXPECT_EQ(picker.objectName(), QStringLiteral("cboEmplID"));

    // card looks up the employee named by the current text. An unknown id such as "77" yields
    // none.
    picker.setCurrentText(QStringLiteral("10"));
    const auto card = picker.card(*db);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, QStringLiteral("Ada Lind"));
    EXPECT_EQ(card->phone, QStringLiteral("555-0110"));
    EXPECT_EQ(card->ssn, QStringLiteral("123-45-6789"));
    picker.setCurrentText(QStringLiteral("77"));
    EXPECT_FALSE(picker.card(*db)) << "an id not on file names nobody";
}

TEST_F(EmployeePickerTest, TypeAheadPicksTheFirstIdThatGoesOnAndDropsTheRest)
{
    // Only three ids remain, so the type-ahead results below are fixed.
    exec(QStringLiteral("DELETE FROM EMPLOYEES"));
    for (const char *id : {"01", "02", "10"})
        exec(QStringLiteral("INSERT INTO EMPLOYEES (EMPLID, NAME) VALUES (?, 'X')"), {QString::fromLatin1(id)});
    viewkit::EmployeePicker picker;
    ASSERT_EQ(picker.fill(*open()).message(), QString());
    test::WidgetDriver::show(&picker, QSize(120, 30));
    QSignalSpy picked(&picker, &viewkit::EmployeePicker::picked);
    // Typing "0" completes to the first id starting with 0, "01", with the "1" selected. Typing
    // "2" replaces that selection to make "02". "027" starts no id, so the 7 is dropped.
    struct Step { const char *keys, *text, *selected; } steps[] = {
        {"0", "01", "1"},   // the first id that begins with 0, the rest selected
        {"2", "02", ""},    // 0 then 2
        {"7", "02", ""},    // goes on with no id: dropped
    };
    // Ctrl+A selects the whole text, so the first typed key replaces it.
    test::WidgetDriver::press(Qt::Key_A, Qt::ControlModifier);
    for (const auto &s : steps) {
        test::WidgetDriver::typeHere(QString::fromLatin1(s.keys));
        EXPECT_EQ(picker.currentText(), QString::fromLatin1(s.text)) << s.keys;
        EXPECT_EQ(picker.lineEdit()->selectedText(), QString::fromLatin1(s.selected)) << s.keys;
    }
    // picked fires for every character, the dropped 7 included, and once more for Enter.
    EXPECT_EQ(picked.count(), 3) << "every typed character tells";
    test::WidgetDriver::press(Qt::Key_Return);
    EXPECT_EQ(picked.count(), 4) << "and Enter";
}

TEST_F(EmployeePickerTest, AListThatCannotBeReadSaysWhy)
{
    // With the table gone, fill cannot read the list and returns a message starting with "Error ".
    exec(QStringLiteral("DROP TABLE EMPLOYEES"));
    viewkit::EmployeePicker picker;
    EXPECT_TRUE(picker.fill(*open()).message().startsWith(QStringLiteral("Error "))) << picker.fill(*open()).message().toStdString();
}

} // namespace
