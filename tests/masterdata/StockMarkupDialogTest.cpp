/*
 * Drives the stock markup dialog on the sample shop. The dialog has a grid of stock items with
 * their markups, a default-markup box, and buttons that either apply the box to every row or bring
 * the markup table in line with the stock table. Each test opens the dialog through start(), types
 * or clicks, lets events settle, and then compares the grid, the STOCKMARKUP rows and the stored
 * default setting.
 */
#include "database/ProgramState.h"
#include "MasterDataFixture.h"

#include "masterdata/StockMarkupDialog.h"
#include "platform/settings/Settings.h"

#include <QTableView>

namespace dk::test {

using masterdata::StockMarkupDialog;

class StockMarkupDialogTest : public MasterDataTest {
protected:
    StockMarkupDialog *openDialog()
    {
        StockMarkupDialog *d = StockMarkupDialog::start();
        show(d, {});
        return d;
    }
    // Each row reads as 'STOCKID|MARKUP', ordered by stock id, so whole tables compare as lists.
    QStringList markups() { return rows("SELECT STOCKID, MARKUP FROM STOCKMARKUP ORDER BY STOCKID"); }
    static QString cell(StockMarkupDialog *d, int row, int col) { return d->grdView()->model()->index(row, col).data().toString(); }
    static int gridRows(StockMarkupDialog *d) { return d->grdView()->model()->rowCount(); }
    // Clicking the grid takes focus away from the default box, so the box tidies its text as it
    // loses focus.
    void leaveBox(StockMarkupDialog *d) { QTest::mouseClick(d->grdView()->viewport(), Qt::LeftButton); settle(); }
};

TEST_F(StockMarkupDialogTest, UpdateAllSetsEveryMarkupAndTheDefault)
{
    // The stored default is set to 30 before opening, so the box shows it, while row 0101 is given
    // 45 to tell a stored row apart from the default.
    m_settings->put("Dravick/Parameters/MatlMarkup", "30");
    exec("UPDATE STOCKMARKUP SET MARKUP = 45 WHERE STOCKID = '0101'");
    StockMarkupDialog *d = openDialog();
    EXPECT_EQ(d->windowTitle(), "Stock Markup Screen");
    EXPECT_EQ(gridRows(d), 7);
    EXPECT_EQ(cell(d, 0, 1), "20# BOND WHITE");
    EXPECT_EQ(cell(d, 0, 2), "45");
    EXPECT_EQ(d->txtMarkup()->text(), "30");

    type(d, "txtMarkup", "12.5");
    // btnAction0 writes the typed 12.5 into every STOCKMARKUP row, the grid, the setting,
    // matlMarkup() and the program state.
    QTest::mouseClick(d->findChild<QAbstractButton *>("btnAction0"), Qt::LeftButton);
    settle();
    for (const QString &r : markups())
        EXPECT_TRUE(r.endsWith("|12.5")) << r.toStdString();
    EXPECT_EQ(cell(d, 0, 2), "12.5");
    EXPECT_EQ(m_settings->peek("Dravick/Parameters/MatlMarkup"), "12.5");
    EXPECT_DOUBLE_EQ(masterdata::matlMarkup(), 12.5);
    // The one default the System Settings dialog shows follows too.
    EXPECT_FLOAT_EQ(state().materialMarkup, 12.5f);
}

TEST_F(StockMarkupDialogTest, TheDefaultBoxTakesOnlyANumber)
{
    StockMarkupDialog *d = openDialog();
    type(d, "txtMarkup", "12.5");
    // None of '.', 'a' or '-' is taken after '12.5': a second point, a letter and a sign are each
    // refused, so the text stays as it was.
    QTest::keyClicks(d->txtMarkup(), ".a-");
    QTest::keyClick(d->txtMarkup(), Qt::Key_Return);
    EXPECT_EQ(d->txtMarkup()->text(), "12.5");
    QTest::keyClick(d->txtMarkup(), Qt::Key_Backspace);
    EXPECT_EQ(d->txtMarkup()->text(), "12.");
    // Leaving the box tidies the number: '12.' becomes '12', and later '007' becomes '7'.
    leaveBox(d);
    EXPECT_EQ(d->txtMarkup()->text(), "12");

    type(d, "txtMarkup", "007");
    leaveBox(d);
    EXPECT_EQ(d->txtMarkup()->text(), "7");

    type(d, "txtMarkup", "");
    leaveBox(d);
    EXPECT_EQ(d->txtMarkup()->text(), "30") << "an empty box shows the stored default again";
    type(d, "txtMarkup", ".");
    leaveBox(d);
    EXPECT_EQ(d->txtMarkup()->text(), "30");
}

TEST_F(StockMarkupDialogTest, SynchronizeFollowsTheStockTableWithTheStoredDefault)
{
    exec("UPDATE STOCKMARKUP SET MARKUP = 45 WHERE STOCKID = '0101'");
    // Stock item 0500 has no markup row yet, and markup 0777 has no stock item, so neither is
    // among the 7 grid rows.
    exec("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\") VALUES (8, '0500', 'NEW OFFSET')");
    exec("INSERT INTO STOCKMARKUP (STOCKID, MARKUP) VALUES ('0777', 20)");
    StockMarkupDialog *d = openDialog();
    EXPECT_EQ(gridRows(d), 7) << "items without a markup, and markups without an item, are not listed";

    type(d, "txtMarkup", "50");   // typed, but not made the default
    // btnAction1 synchronizes using the stored default of 30, not the typed 50. 0500 gains a row
    // at 30, 0101 keeps 45 and 0777 is removed, so the grid grows to 8.
    QTest::mouseClick(d->findChild<QAbstractButton *>("btnAction1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(scalar("SELECT MARKUP FROM STOCKMARKUP WHERE STOCKID = '0500'").toDouble(), 30.0);
    EXPECT_EQ(scalar("SELECT MARKUP FROM STOCKMARKUP WHERE STOCKID = '0101'").toDouble(), 45.0);
    EXPECT_EQ(scalar("SELECT count(*) FROM STOCKMARKUP WHERE STOCKID = '0777'").toInt(), 0);
    EXPECT_EQ(gridRows(d), 8);
}

TEST_F(StockMarkupDialogTest, AMarkupEditedInTheGrid)
{
    StockMarkupDialog *d = openDialog();
    const QStringList before = markups();
    const struct { const char *typed, *said; } bad[] = {
        {"lots", "% Markup must be a number (\"lots\" is not)."},
        {"-5", "% Markup must be a number of 0 or more (\"-5\" is not)."}, // as the default box refuses it
    };
    for (const auto &b : bad) {
        // Each refused entry leaves a message naming the typed text, keeps the table unchanged and
        // shows row 1's old 30 again.
        editCell(d->grdView(), 1, 2, b.typed);
        EXPECT_EQ(m_prompter.lastMessage(), QString::fromUtf8(b.said));
        EXPECT_EQ(markups(), before);
        EXPECT_EQ(cell(d, 1, 2), "30");
    }

    editCell(d->grdView(), 1, 2, "42.5");
    EXPECT_EQ(scalar("SELECT MARKUP FROM STOCKMARKUP WHERE STOCKID = '0102'").toDouble(), 42.5);
    EXPECT_FALSE(d->grdView()->model()->index(1, 1).flags() & Qt::ItemIsEditable);
}

} // namespace dk::test
