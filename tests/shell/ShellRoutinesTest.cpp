// Filling a combo box from rows, and help topics on a form's controls.
#include "ShellFixture.h"

#include "platform/db/Database.h"
#include "viewkit/FillCombo.h"
#include "shell/Help.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::shell;
using dk::test::ShellTest;

namespace {

// The EMP table's text fields carry leading and trailing spaces, and one row (N = 3) has a null
// OPN, so trimming and null handling can be checked.
class FillComboTest : public ShellTest {
protected:
    std::unique_ptr<db::Database> db;
    void SetUp() override
    {
        ShellTest::SetUp();
        db = db::Database::create(path(QStringLiteral("combo.mdb")));
        db->exec(QStringLiteral("CREATE TABLE EMP (EMPLID TEXT, DEPTID TEXT, OPN TEXT, N INTEGER)"));
        // Rows in N order: " 0001 " is padded at both ends, " 001" and "002 " at one end each, and
        // row 3's OPN is null.
        const QVariantList rows[] = {
            {QStringLiteral(" 0001 "), QStringLiteral("10"), QStringLiteral(" 001"), 1},
            {QStringLiteral("0002"), QStringLiteral("10 "), QStringLiteral("002 "), 2},
            {QStringLiteral("0003"), QStringLiteral("20"), QVariant(), 3},
            {QStringLiteral("0004"), QStringLiteral("20"), QStringLiteral("004"), 4},
        };
        for (const auto &r : rows)
            db->exec(QStringLiteral("INSERT INTO EMP VALUES (?, ?, ?, ?)"), r);
    }
    db::Rows rows(const QString &where = QStringLiteral("1=1"))
    {
        // ORDER BY N keeps the item order stable, so whole lists can be compared.
        return db->query(QStringLiteral("SELECT * FROM EMP WHERE ") + where + QStringLiteral(" ORDER BY N"));
    }
    static QStringList items(const QComboBox &c)
    {
        QStringList out;
        for (int i = 0; i < c.count(); ++i)
            out << c.itemText(i);
        return out;
    }
};

TEST_F(FillComboTest, FillsTrimmedItemsAndSelectsTheFirst)
{
    QComboBox c;
    c.addItems({QStringLiteral("old")});
    // The field name matches the column whatever its case, the old item is dropped, and values are
    // trimmed, e.g. " 0001 " becomes "0001".
    EXPECT_TRUE(viewkit::fillCombo(&c, rows(QStringLiteral("N <> 3")), QStringLiteral("EmplID")).ok());
    EXPECT_EQ(items(c), (QStringList{"0001", "0002", "0004"}));
    EXPECT_EQ(c.currentIndex(), 0);

    EXPECT_TRUE(viewkit::fillCombo(&c, rows(QStringLiteral("N <> 3")), QStringLiteral("DEPTID"), QStringLiteral("OPN")).ok());
    // With two fields the trimmed values are joined: "10" + " 001" gives "10001", and "10 " + "002
    // " gives "10002".
    EXPECT_EQ(items(c), (QStringList{"10001", "10002", "20004"}));
}

TEST_F(FillComboTest, WithoutClearingTheNewItemsFollowAndTheFirstOfTheWholeListIsSelected)
{
    QComboBox c;
    c.addItems({QStringLiteral("*")});
    c.setCurrentIndex(-1);
    // Passing false keeps the "*" already there, and rows 1 and 2 add "10" twice after it.
    viewkit::fillCombo(&c, rows(QStringLiteral("N <= 2")), QStringLiteral("DeptID"), {}, false);
    EXPECT_EQ(items(c), (QStringList{"*", "10", "10"}));
    // The current item is the first of the whole list, which is "*", not the first new item.
    EXPECT_EQ(c.currentIndex(), 0);
}

TEST_F(FillComboTest, NoRowsEmptiesTheListOnlyWhenAskedTo)
{
    QComboBox keep;
    keep.setEditable(true);
    keep.addItems({QStringLiteral("a"), QStringLiteral("b")});
    keep.setCurrentIndex(1);
    // No rows and no clearing leave both the items and the current text untouched.
    viewkit::fillCombo(&keep, rows(QStringLiteral("N > 99")), QStringLiteral("EMPLID"), {}, false);
    EXPECT_EQ(items(keep), (QStringList{"a", "b"}));
    EXPECT_EQ(keep.currentText(), QStringLiteral("b"));
    // With clearing asked for, the same empty result empties the list.
    viewkit::fillCombo(&keep, rows(QStringLiteral("N > 99")), QStringLiteral("EMPLID"), {}, true);
    EXPECT_EQ(keep.count(), 0);
}

TEST_F(FillComboTest, NullInTheSecondFieldStopsTheFillWithAnErrorText)
{
    QComboBox c;
    // Rows come in N order, so the null OPN of the third row stops the fill after two items and a
    // message is returned instead of ok.
    const QString result = viewkit::fillCombo(&c, rows(), QStringLiteral("DEPTID"), QStringLiteral("OPN")).message();
    EXPECT_EQ(result, QStringLiteral("Error 94: Invalid use of Null"));
    EXPECT_EQ(items(c), (QStringList{"10001", "10002"}));

    QComboBox unknown;
    // A field that does not exist also yields a message, beginning with "Error ".
    EXPECT_TRUE(viewkit::fillCombo(&unknown, rows(), QStringLiteral("NOSUCH")).message().startsWith(QStringLiteral("Error ")));
}

TEST(HelpContext, EveryControlOfTheFormGetsTheTopicButNotTheFormItself)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new QLineEdit(&form);
    auto *label = new QLabel(&form);
    layout->addWidget(edit);
    layout->addWidget(label);
    // A QTimer child is not a widget; setHelpContext skips it without failing.
    new QTimer(&form); // not a control: passed over
    setHelpContext(&form, 23);
    EXPECT_EQ(helpContextOf(edit), 23);
    EXPECT_EQ(helpContextOf(label), 23);
    // The topic goes only on the children; the form itself gets no dkHelpContext property.
    EXPECT_FALSE(form.property("dkHelpContext").isValid());
    QWidget other;
    // A widget that was never given a topic reads 0.
    EXPECT_EQ(helpContextOf(&other), 0);
}

} // namespace
