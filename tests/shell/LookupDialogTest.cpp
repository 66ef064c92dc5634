// The lookup dialog and its type-ahead, driven by keys on the sample shop.
#include "DialogFixture.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "platform/prompter/HelpPlaces.h"
#include "viewkit/ClientLookupDialog.h"
#include "viewkit/LookupDialog.h"
#include "viewkit/LookupControls.h"
#include "shell/ShellActions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace dk;
using namespace dk::shell;

namespace {

using test::whenShown;

// The job register's job search: the pick slip's lookup with its own title
// and the job-number format.
viewkit::LookupRequest jobSearch()
{
    viewkit::LookupRequest r = pickSlipLookup();
    r.vsTitle = QStringLiteral("Search for Job Number");
    // With eight zeros as the format, a job number entered as 1007 comes back as 00001007, as the
    // first test below checks.
    r.vsFormat1 = QStringLiteral("00000000");
    return r;
}

// Column 1 holds the account number and column 2 the name, so the first search-by button searches
// keys and the second searches names; tableSearch and the account-number cases reuse these labels
// and headers.
viewkit::LookupRequest clientSearch()
{
    viewkit::LookupRequest r;
    r.vsRecordSource = QStringLiteral("SELECT * FROM CLIENT ORDER BY CLIENTID");
    r.vsOption1 = QStringLiteral("By Acct No");
    r.vsOption2 = QStringLiteral("By Acct Name");
    r.vsCol1 = QStringLiteral("CLIENTID");
    r.vsCol2 = QStringLiteral("NAME");
    r.vsHdr1 = QStringLiteral("Acct No");
    r.vsHdr2 = QStringLiteral("Acct Name");
    r.vsTitle = QStringLiteral("Search for Client");
    return r;
}

// Reads column 0 of the grid's current row, which is the key of the record the grid points at;
// tests use it to see whether typing alone has moved the grid.
QString gridKey(viewkit::LookupDialog *d)
{
    return d->grdView->model()->index(d->grdView->currentIndex().row(), 0).data().toString();
}

class LookupDialogTest : public test::ShellTest {
protected:
    // Writes straight to the test database through its own handle; a default QVariant in a pair
    // stands for a missing key or description in the null-handling test.
    void makeTable(const QList<QPair<QVariant, QVariant>> &rows)
    {
        auto db = db::Database::open(dbPath());
        db->exec(QStringLiteral("CREATE TABLE LOOKT (K TEXT, D TEXT)"));
        for (const auto &r : rows)
            db->exec(QStringLiteral("INSERT INTO LOOKT (K, D) VALUES (?, ?)"), {r.first, r.second});
    }
    viewkit::LookupRequest tableSearch()
    {
        // Keeps clientSearch's title, options and headers but gives a bare table name as the
        // source, with K and D as its two columns.
        viewkit::LookupRequest r = clientSearch();
        r.vsRecordSource = QStringLiteral("LOOKT");
        r.vsCol1 = QStringLiteral("K");
        r.vsCol2 = QStringLiteral("D");
        return r;
    }
};

TEST_F(LookupDialogTest, JobNumberTypedAndEnteredIsFormattedAndFound)
{
    whenShown<viewkit::LookupDialog>([](viewkit::LookupDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Search for Job Number"));
        EXPECT_EQ(d->optSearchBy[0]->text(), QStringLiteral("By Job No"));
        EXPECT_TRUE(d->optSearchBy[0]->isChecked());
        EXPECT_TRUE(d->cboSearch[0]->isVisible());
        EXPECT_FALSE(d->cboSearch[1]->isVisible());
        EXPECT_FALSE(d->chkOption->isVisible());
        // The sample shop's pick slip list holds twelve job numbers; the same twelve rows drive
        // the progress count checked after the dialog closes.
        EXPECT_EQ(d->cboSearch[0]->count(), 12);
        QLineEdit *keys = d->cboSearch[0]->lineEdit();

        keys->selectAll();
        QTest::keyClicks(d->cboSearch[0], QStringLiteral("1007"));
        // Typing alone fills the box but leaves the grid on the first job, 00001001, until Enter
        // is pressed.
        EXPECT_EQ(gridKey(d), QStringLiteral("00001001")) << "the grid waits for Enter";
        QTest::keyClick(d->cboSearch[0], Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "Enter never closes the dialog";
        EXPECT_EQ(keys->text(), QStringLiteral("00001007"));
        // After Enter the formatted number is wholly selected, so the next keys replace it rather
        // than append.
        EXPECT_EQ(keys->selectedText(), QStringLiteral("00001007"));
        EXPECT_EQ(gridKey(d), QStringLiteral("00001007"));
        EXPECT_EQ(d->cboSearch[1]->currentText(), QStringLiteral("Weekly specials flyer"));

        // No job 99 exists: after Enter the box keeps 99 as typed and selected, and the grid stays
        // on 1007.
        QTest::keyClicks(d->cboSearch[0], QStringLiteral("99"));
        QTest::keyClick(d->cboSearch[0], Qt::Key_Return);
        EXPECT_EQ(keys->text(), QStringLiteral("99"));
        EXPECT_EQ(keys->selectedText(), QStringLiteral("99"));
        EXPECT_EQ(gridKey(d), QStringLiteral("00001007"));
        // OK looks the number up as Enter does: no job, and the dialog stays.
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        // The selected 99 is replaced by 1007, so this second OK finds the job and closes the
        // dialog with it.
        QTest::keyClicks(d->cboSearch[0], QStringLiteral("1007"));
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    viewkit::LookupRequest r = jobSearch();
    EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip()), QStringLiteral("00001007"));

    // The status bar shows the title with an ellipsis while the lookup runs and is cleared at the
    // end.
    EXPECT_EQ(m_shell.entries("status:"), (QStringList{"status:Search for Job Number...", "status:"}));
    const QStringList progress = m_shell.entries("progress");
    // Two entries for the minimum and maximum, one step per loaded row (12), and a final reset to
    // 0: 2 + 12 + 1 = 15.
    ASSERT_EQ(progress.size(), 2 + 12 + 1);
    EXPECT_EQ(progress.first(), QStringLiteral("progressMin:1"));
    EXPECT_EQ(progress[1], QStringLiteral("progressMax:12"));
    EXPECT_EQ(progress[2], QStringLiteral("progress:1"));
    EXPECT_EQ(progress.last(), QStringLiteral("progress:0"));
}

TEST_F(LookupDialogTest, DescriptionTypeAheadWithAnApostrophe)
{
    whenShown<viewkit::LookupDialog>([](viewkit::LookupDialog *d) {
        QTest::mouseClick(d->optSearchBy[1], Qt::LeftButton);
        EXPECT_TRUE(d->cboSearch[1]->isVisible());
        EXPECT_FALSE(d->cboSearch[0]->isVisible());
        QLineEdit *names = d->cboSearch[1]->lineEdit();
        names->selectAll();
        // A lower-case o completes to the first name starting with o in either case; the box shows
        // the entry's own case with everything after the typed key selected.
        QTest::keyClick(d->cboSearch[1], 'o');
        EXPECT_EQ(names->text(), QStringLiteral("O'Brien & Sons"));
        EXPECT_EQ(names->selectedText(), QStringLiteral("'Brien & Sons"));
        // The apostrophe continues the same name, so the selection shrinks by one and the grid and
        // the key box move to OBRIEN.
        QTest::keyClick(d->cboSearch[1], '\'');
        EXPECT_EQ(names->selectedText(), QStringLiteral("Brien & Sons"));
        EXPECT_EQ(gridKey(d), QStringLiteral("OBRIEN"));
        EXPECT_EQ(d->cboSearch[0]->currentText(), QStringLiteral("OBRIEN"));

        // A character that continues no name takes the place of the completed
        // rest, after the keys as they were typed; the grid stays where it was.
        QTest::keyClick(d->cboSearch[1], 'x');
        // The x continues no name: the selected rest is dropped and the box holds the keys as
        // typed, o'x, in lower case.
        EXPECT_EQ(names->text(), QStringLiteral("o'x"));
        EXPECT_EQ(gridKey(d), QStringLiteral("OBRIEN"));
        // OK takes the first name that begins with what the box holds.
        QTest::keyClick(d->cboSearch[1], Qt::Key_Backspace);
        // OK with o' left in the box picks the first name beginning with it, which is O'Brien &
        // Sons, so OBRIEN is returned.
        EXPECT_EQ(names->text(), QStringLiteral("o'"));
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    viewkit::LookupRequest r = clientSearch();
    EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip()), QStringLiteral("OBRIEN"));
}

TEST_F(LookupDialogTest, NullKeysAndDescriptionsAndASingleRow)
{
    // One row without a description, one without a key, and one complete row.
    makeTable({{"A1", QVariant()}, {QVariant(), "orphan"}, {"B2", "Bee"}});
    viewkit::LookupDialog d(help::pickSlip(), nullptr);
    viewkit::LookupRequest r = tableSearch();
    // The dialog loads without being shown and is kept, so lookUp returns an empty key while its
    // lists remain for inspection.
    r.vbShow = false;
    r.vbDestroy = false;
    EXPECT_EQ(d.lookUp(r), QString());
    // The grid shows all three rows, but the key list leaves out the row whose key is missing.
    EXPECT_EQ(d.grdView->model()->rowCount(), 3);
    ASSERT_EQ(d.cboSearch[0]->count(), 2);
    EXPECT_EQ(d.cboSearch[0]->itemText(1), QStringLiteral("B2"));
    // A missing description is shown as a text naming the key, and the keyless row adds nothing to
    // the description list.
    EXPECT_EQ(d.cboSearch[1]->itemText(0), QStringLiteral("Description N/A for Job A1"));
    EXPECT_EQ(d.cboSearch[1]->itemText(1), QStringLiteral("Bee"));

    { auto db = db::Database::open(dbPath()); db->exec(QStringLiteral("DELETE FROM LOOKT WHERE K IS NULL OR K <> 'B2'")); }
    m_shell.log.clear();
    d.lookUp(r);
    // With a single row the progress range runs from 0 to 1, where the twelve-row load above ran
    // from 1 to 12.
    EXPECT_EQ(m_shell.entries("progress").mid(0, 2), (QStringList{"progressMin:0", "progressMax:1"}));
}

TEST_F(LookupDialogTest, AnEmptySourceReturnsAtOnceWithoutTheDialog)
{
    makeTable({});
    // Fails the test if any dialog appears: with no rows, the lookup has nothing to show.
    test::failIfShown();
    viewkit::LookupRequest r = tableSearch();
    EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip()), QString());
    // The status text is still cleared, yet no progress entries are written, because no rows were
    // loaded.
    EXPECT_EQ(m_shell.entries("status:").last(), QStringLiteral("status:"));
    EXPECT_TRUE(m_shell.entries("progress").isEmpty());
}

TEST_F(LookupDialogTest, CheckBoxAnswerOnlyAfterOk)
{
    // vsChk carries the checkbox label in; after OK it holds 1 or 0 for the tick, and after Esc it
    // keeps the label. OK without typing returns the current client, ACME.
    const struct { const char *name; bool tick; bool ok; QString chkAfter; QString result; } cases[] = {
        {"OK ticked", true, true, "1", "ACME"},
        {"OK unticked", false, true, "0", "ACME"},
        {"Esc", true, false, "Archive too", ""},
    };
    for (const auto &c : cases) {
        const bool tick = c.tick, ok = c.ok;
        whenShown<viewkit::LookupDialog>([tick, ok](viewkit::LookupDialog *d) {
            EXPECT_TRUE(d->chkOption->isVisible());
            EXPECT_EQ(d->chkOption->text(), QStringLiteral("Archive too"));
            if (tick)
                QTest::mouseClick(d->chkOption, Qt::LeftButton);
            if (ok)
                QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
            else
                QTest::keyClick(d->cboSearch[0], Qt::Key_Escape);
        });
        viewkit::LookupRequest r = clientSearch();
        r.vsChk = QStringLiteral("Archive too");
        EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip()), c.result) << c.name;
        EXPECT_EQ(r.vsChk, c.chkAfter) << c.name;
    }
}

TEST_F(LookupDialogTest, AKeptDialogKeepsItsListsAndOpensInKeyMode)
{
    viewkit::LookupDialog d(help::pickSlip(), nullptr);
    // Fills the kept dialog's lists by hand; vbLoad false below keeps lookUp from reloading them
    // from the source.
    for (const char *k : {"ACME", "BLUEOAK", "HARBOR"})
        d.addItem(QString::fromLatin1(k), QStringLiteral("name of ") + k);
    viewkit::LookupRequest r = clientSearch();
    r.vbDestroy = false;
    r.vbLoad = false;
    // HARBOR is preselected in the key box when the dialog opens.
    r.vsSelected = QStringLiteral("HARBOR");

    whenShown<viewkit::LookupDialog>([&d](viewkit::LookupDialog *shown) {
        EXPECT_EQ(shown, &d);
        EXPECT_EQ(d.cboSearch[0]->currentText(), QStringLiteral("HARBOR"));
        EXPECT_EQ(d.cboSearch[0]->count(), 3);
        QTest::mouseClick(d.optSearchBy[1], Qt::LeftButton);  // leave it in description mode
        // The second action button cancels, so this lookUp returns an empty key.
        QTest::mouseClick(d.btnAction[1], Qt::LeftButton);
    });
    EXPECT_EQ(d.lookUp(r), QString());

    r.vsSelected = QStringLiteral("BLUEOAK");
    whenShown<viewkit::LookupDialog>([&d](viewkit::LookupDialog *) {
        // Although it was left in description mode, the kept dialog reopens in key mode.
        EXPECT_TRUE(d.optSearchBy[0]->isChecked());
        EXPECT_TRUE(d.cboSearch[0]->isVisible());
        EXPECT_EQ(d.cboSearch[0]->currentText(), QStringLiteral("BLUEOAK"));
        EXPECT_EQ(d.cboSearch[1]->count(), 3);
        // Moving the grid's current row updates both boxes; the double-click then accepts that
        // row.
        d.grdView->setCurrentIndex(d.grdView->model()->index(3, 0));  // the user picks HARBOR in the grid
        EXPECT_EQ(d.cboSearch[0]->currentText(), QStringLiteral("HARBOR"));
        EXPECT_EQ(d.cboSearch[1]->currentText(), QStringLiteral("Harbor Realty"));
        test::doubleClick(d.grdView, d.grdView->currentIndex());
    });
    EXPECT_EQ(d.lookUp(r), QStringLiteral("HARBOR"));
}

TEST_F(LookupDialogTest, ErrorsOfTheSourceReachTheCaller)
{
    viewkit::LookupRequest r = clientSearch();
    r.vsRecordSource = QStringLiteral("NOSUCHTABLE");
    // A source that does not exist makes the load throw DbError out to the caller.
    EXPECT_THROW(viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip()), db::DbError);
    // The status text is cleared even when the load throws.
    EXPECT_EQ(m_shell.entries("status:").last(), QStringLiteral("status:"));
}

// Keys typed into a completing box as a user types them, where the focus
// is: the pick slip's job numbers (typed the moment the dialog is up), its
// descriptions (the box clicked into and its text selected), the account
// numbers of the job register's client search and the client lookup's
// names. The first keys complete an entry, the rest selected; a key that
// continues no entry takes the place of that rest, so that the box holds
// exactly the keys typed, in the case they were typed in, the cursor at its
// end.
TEST_F(LookupDialogTest, AKeyThatContinuesNoEntryTakesThePlaceOfTheFilledInPart)
{
    enum class Box { JobNumbers, Descriptions, AcctNos, ClientNames };
    const struct {
        Box box;
        const char *first;     // typed first
        const char *completed; // the box then
        const char *then;      // typed next
    } cases[] = {
        {Box::JobNumbers, "0000", "00001001", "9999"},
        {Box::Descriptions, "Lett", "Letterhead with logo, two colours", "ers"},
        {Box::Descriptions, "lett", "Letterhead with logo, two colours", "ers"},
        {Box::AcctNos, "Har", "HARBOR", "z"},
        {Box::AcctNos, "har", "HARBOR", "z"},
        {Box::AcctNos, "HAR", "HARBOR", "Z"},
        {Box::ClientNames, "Har", "Harbor Realty", "z"},
        {Box::ClientNames, "har", "Harbor Realty", "z"},
        {Box::ClientNames, "HAR", "Harbor Realty", "Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + c.then + " into " + c.completed);
        const QString first = QString::fromLatin1(c.first), completed = QString::fromLatin1(c.completed);
        const QString held = first + QString::fromLatin1(c.then);
        const auto typeInto = [&](QComboBox *box) {
            // Keys go wherever focus is, so each box must already hold it: the job box as soon as
            // the dialog is up, and the others after the click.
            ASSERT_EQ(QApplication::focusWidget(), box);
            test::WidgetDriver::typeHere(first);
            EXPECT_EQ(box->currentText(), completed);
            // Only the filled-in rest of the entry is selected, never the typed keys.
            EXPECT_EQ(box->lineEdit()->selectedText(), completed.mid(first.size()));
            test::WidgetDriver::typeHere(QString::fromLatin1(c.then));
            // After the second keys the box holds exactly first + then, in their typed case, for
            // example harz rather than HARBORz.
            EXPECT_EQ(box->currentText().toStdString(), held.toStdString());
            EXPECT_FALSE(box->lineEdit()->hasSelectedText());
            EXPECT_EQ(box->lineEdit()->cursorPosition(), held.size());
            // Escape closes the dialog, so every lookup in this loop returns an empty key.
            test::WidgetDriver::press(Qt::Key_Escape);
        };
        if (c.box == Box::ClientNames) {
            whenShown<viewkit::ClientLookupDialog>([&](viewkit::ClientLookupDialog *d) { typeInto(d->cboCustomer); });
            EXPECT_EQ(viewkit::ClientLookupDialog::start(), QString());
            continue;
        }
        whenShown<viewkit::LookupDialog>([&](viewkit::LookupDialog *d) {
            if (c.box == Box::Descriptions) {
                // A click on the option's button, then into the box.
                QTest::mouseClick(d->optSearchBy[1], Qt::LeftButton, {}, QPoint(8, d->optSearchBy[1]->height() / 2));
                test::WidgetDriver::clickInto(d->cboSearch[1]);
                // Ctrl+A selects the box's text, so the first typed key replaces it.
                test::WidgetDriver::press(Qt::Key_A, Qt::ControlModifier);
            }
            typeInto(d->cboSearch[c.box == Box::Descriptions ? 1 : 0]);
        });
        // Account numbers come from the client search; job numbers and descriptions come from the
        // pick slip lookup.
        viewkit::LookupRequest r = c.box == Box::AcctNos ? clientSearch() : pickSlipLookup();
        EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r, help::pickSlip()), QString());
    }
}

TEST(LookupTypeAhead, CompletesFromTheFirstMatchingItem)
{
    QComboBox combo;
    viewkit::prepareLookupCombo(&combo);
    combo.addItems({"ABC", "ABD", "XYZ"});
    combo.setEditText(QString());
    int after = 0;
    // The callback counts character keys; Backspace does not add to it.
    new viewkit::LookupTypeAhead(&combo, [&after] { ++after; });
    combo.show();
    QLineEdit *edit = combo.lineEdit();

    QTest::keyClick(&combo, 'a');
    EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("BC"));
    QTest::keyClick(&combo, 'b');
    EXPECT_EQ(edit->selectedText(), QStringLiteral("C"));
    // After ab with C selected, d completes ABD fully, so nothing is left selected.
    QTest::keyClick(&combo, 'd');
    EXPECT_EQ(edit->text(), QStringLiteral("ABD"));
    EXPECT_EQ(edit->selectedText(), QString());

    edit->selectAll();                      // a fully selected text starts afresh
    QTest::keyClick(&combo, 'x');
    EXPECT_EQ(edit->text(), QStringLiteral("XYZ"));

    edit->setText(QStringLiteral("ABC"));
    // Selects BC, leaving A as if typed.
    edit->setSelection(1, 2);
    QTest::keyClick(&combo, 'q');           // continues no item: takes the place of the selected rest
    EXPECT_EQ(edit->text(), QStringLiteral("Aq"));
    QTest::keyClick(&combo, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
    // The five character keys were a, b, d, x and q.
    EXPECT_EQ(after, 5) << "every character key, not Backspace";
    EXPECT_EQ(combo.count(), 3) << "nothing typed is added to the list";
}

TEST(LookupFormat, ZerosFormatNumbersOnly)
{
    // Zeros pad a number on the left to the width of the format.
    EXPECT_EQ(viewkit::formatNumberText("1234", "00000000"), QStringLiteral("00001234"));
    // Surrounding blanks are dropped before the number is padded.
    EXPECT_EQ(viewkit::formatNumberText(" 7 ", "000"), QStringLiteral("007"));
    // A number longer than the format is kept whole.
    EXPECT_EQ(viewkit::formatNumberText("123456789", "0000"), QStringLiteral("123456789"));
    EXPECT_EQ(viewkit::formatNumberText("2.5", "0.00"), QStringLiteral("2.50"));
    // Text that is not a number comes back unchanged.
    EXPECT_EQ(viewkit::formatNumberText("12ab", "00000000"), QStringLiteral("12ab"));
    EXPECT_EQ(viewkit::formatNumberText("12", "#,##"), QStringLiteral("12"));
}

} // namespace
