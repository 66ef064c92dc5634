/*
 * Tests for the break code dialog. The dialog keeps the five standard codes, CONCUR records 1 to
 * 5, in one grid, and further codes, numbered from 6 up, in another grid that ends with a blank
 * row for a new code. Edits go to CONCUR and to the application state. In compatible mode they
 * also go to the writeConcur write-back. A RecordingShell counts view refreshes, and the fixture's
 * prompter records messages and supplies answers. The dialog is a single instance reached through
 * start().
 */
#include "MasterDataFixture.h"

#include "masterdata/BreakCodesDialog.h"

#include <QTableView>

namespace dk::test {

using masterdata::BreakCodesDialog;

class BreakCodesDialogTest : public MasterDataTest {
protected:
    // Installs a RecordingShell so the tests can count the view refreshes the dialog asks for.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        m_shell = std::make_unique<RecordingShell>();
        viewkit::installShell(m_shell.get());
    }
    BreakCodesDialog *openDialog()
    {
        // start() returns the one dialog, creating it if needed.
        BreakCodesDialog *d = BreakCodesDialog::start();
        show(d, {});
        return d;
    }
    QStringList concur() { return rows("SELECT OPCODE, RECNUM FROM CONCUR ORDER BY RECNUM, OPCODE"); }
    static QString cell(QTableView *g, int row, int col) { return g->model()->index(row, col).data().toString(); }
    // Collects the displayed text of one column across every row of the grid's model.
    static QStringList column(QTableView *g, int col = 0)
    {
        QStringList out;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << cell(g, r, col);
        return out;
    }
};

TEST_F(BreakCodesDialogTest, TheStandardCodesWithTheirMeanings)
{
    BreakCodesDialog *d = openDialog();
    EXPECT_EQ(d->windowTitle(), "Break Code Maintenance");
    EXPECT_EQ(column(d->grdStd()), (QStringList{"88887", "88888", "88889", "88890", "99999"}));
    EXPECT_EQ(column(d->grdStd(), 1), (QStringList{"Lunch", "Break", "Start Shift", "End Shift", "Shift Information"}));
    // With no code past the standard five, the other grid holds only the blank row.
    EXPECT_EQ(column(d->grdOther()), QStringList{""}) << "only the row for a new code";
    // The meaning column of the standard grid cannot be edited.
    EXPECT_FALSE(d->grdStd()->model()->index(0, 1).flags() & Qt::ItemIsEditable);
}

TEST_F(BreakCodesDialogTest, AChangedStandardCodeReachesTheListAndTheDosFile)
{
    compatibleMode();
    BreakCodesDialog *d = openDialog();
    // Row 0 of the standard grid is CONCUR record 1, so breakCodes[1] holds the same code.
    editCell(d->grdStd(), 0, 0, "77777");
    EXPECT_EQ(scalar("SELECT OPCODE FROM CONCUR WHERE RECNUM = 1").toString(), "77777");
    EXPECT_EQ(state().breakCodes[1], "77777");
    EXPECT_EQ(m_dos.calls, QStringList{"writeConcur"});
    EXPECT_GE(m_shell->refreshes, 1);
    EXPECT_EQ(cell(d->grdStd(), 0, 0), "77777");
}

TEST_F(BreakCodesDialogTest, OnlyFiveCharacterNumbersThatAreNotInUseAreTaken)
{
    BreakCodesDialog *d = openDialog();
    struct Case { const char *code; bool taken; const char *message; };
    // A code is accepted only if it has five characters and forms a number, so "-1234" passes and
    // "1234" does not. 88888 is refused because standard record 2 already holds it.
    const Case cases[] = {
        {"1234", false, "A break code must be five characters that form a number, such as 88887 (\"1234\" is not)."},
        {"1234a", false, "A break code must be five characters that form a number, such as 88887 (\"1234a\" is not)."},
        {"88888", false, "The break code 88888 is already in use."},
        {"-1234", true, ""},
        {"12345", true, ""},
    };
    for (const auto &c : cases) {
        m_prompter.clear();
        // The code before each case is read again, because accepted cases change row 2 (record 3).
        const QString before = scalar("SELECT OPCODE FROM CONCUR WHERE RECNUM = 3").toString();
        editCell(d->grdStd(), 2, 0, c.code);
        EXPECT_EQ(m_prompter.lastMessage(), c.message) << c.code;
        EXPECT_EQ(scalar("SELECT OPCODE FROM CONCUR WHERE RECNUM = 3").toString(), c.taken ? c.code : before) << c.code;
        EXPECT_EQ(cell(d->grdStd(), 2, 0), c.taken ? c.code : before) << c.code;
        EXPECT_EQ(state().breakCodes[3], c.taken ? c.code : before) << c.code;
    }
    EXPECT_EQ(m_dos.calls, QStringList{}) << "stand-alone mode writes no DOS file";
}

TEST_F(BreakCodesDialogTest, FurtherCodesStayNumberedWithoutGaps)
{
    // Records 6 and 7 come straight after the five standard ones.
    exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70001', 6), ('70002', 7)");
    BreakCodesDialog *d = openDialog();
    EXPECT_EQ(column(d->grdOther()), (QStringList{"70001", "70002", ""}));

    // Typing into the blank row adds the code with the next number, 8.
    editCell(d->grdOther(), 2, 0, "70003");
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"),
              (QStringList{"70001|6", "70002|7", "70003|8"}));
    EXPECT_EQ(column(d->grdOther()), (QStringList{"70001", "70002", "70003", ""}));

    // Changing an existing code keeps its record number.
    editCell(d->grdOther(), 1, 0, "70012");
    EXPECT_EQ(scalar("SELECT RECNUM FROM CONCUR WHERE OPCODE = '70012'").toInt(), 7);

    // Delete asks first, as the record views do.
    d->grdOther()->selectRow(0);
    // With No, the prompt appears and the code stays.
    m_prompter.answer(Prompter::Answer::No);
    QTest::keyClick(d->grdOther(), Qt::Key_Delete);
    settle();
    EXPECT_EQ(m_prompter.lastMessage(), "Choose Yes to delete the current record or No to exit.\n\nBreak code 70001");
    EXPECT_EQ(scalar("SELECT count(*) FROM CONCUR WHERE OPCODE = '70001'").toInt(), 1);
    d->grdOther()->selectRow(0);
    m_prompter.answer(Prompter::Answer::Yes);
    QTest::keyClick(d->grdOther(), Qt::Key_Delete);
    settle();
    // Deleting record 6 closes the gap: 70012 moves from 7 to 6, and 70003 from 8 to 7.
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"),
              (QStringList{"70012|6", "70003|7"}));
    EXPECT_EQ(column(d->grdOther()), (QStringList{"70012", "70003", ""}));

    // A refused code is not written, new or changed.
    editCell(d->grdOther(), 2, 0, "99999");
    EXPECT_EQ(m_prompter.lastMessage(), "The break code 99999 is already in use.");
    // Five standard codes and two others, so the refused 99999 added no row.
    EXPECT_EQ(scalar("SELECT count(*) FROM CONCUR").toInt(), 7);
}

TEST_F(BreakCodesDialogTest, ClosingNumbersStrayRowsWritesTheFileAndRefreshes)
{
    compatibleMode();
    // Only records numbered above 5 are shown: 8 (70005), then 9 (70001). Records with 0, NULL or
    // a negative number are not shown.
    exec("INSERT INTO CONCUR (OPCODE, RECNUM) VALUES ('70001', 9), ('70002', 0), ('70003', NULL), ('70004', -2), "
         "('70005', 8)");
    BreakCodesDialog *d = openDialog();
    EXPECT_EQ(column(d->grdOther()), (QStringList{"70005", "70001", ""}));
    // Escape closes the dialog and clears its instance, and renumbering happens on close.
    QTest::keyClick(d, Qt::Key_Escape);
    settle();
    EXPECT_EQ(BreakCodesDialog::instance(), nullptr);
    // Numbered rows keep their order; the rows without a number follow.
    EXPECT_EQ(rows("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"),
              (QStringList{"70005|6", "70001|7", "70002|8", "70003|9", "70004|10"}));
    EXPECT_EQ(m_dos.calls, QStringList{"writeConcur"});
    EXPECT_EQ(m_shell->refreshes, 1);

    // Closed without a change: the file is written and the views refreshed all the same.
    d = openDialog();
    EXPECT_EQ(column(d->grdOther()), (QStringList{"70005", "70001", "70002", "70003", "70004", ""}));
    // Closing with btnAction runs the same write and refresh as Escape.
    QTest::mouseClick(d->findChild<QAbstractButton *>("btnAction"), Qt::LeftButton);
    settle();
    EXPECT_EQ(m_dos.calls, (QStringList{"writeConcur", "writeConcur"}));
    EXPECT_EQ(m_shell->refreshes, 2);
}

TEST_F(BreakCodesDialogTest, OneDialogAtATime)
{
    BreakCodesDialog *d = openDialog();
    // A second start() returns the same dialog. A hidden dialog is returned and shown again.
    EXPECT_EQ(BreakCodesDialog::start(), d);
    d->hide();
    EXPECT_EQ(BreakCodesDialog::start(), d);
    EXPECT_TRUE(d->isVisible());
}

} // namespace dk::test
