// The lookup dialog and its type-ahead, driven by keys on the sample shop.
#include "DialogFixture.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "viewkit/LookupDialog.h"
#include "viewkit/LookupControls.h"
#include "shell/ShellActions.h"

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
    r.vsFormat1 = QStringLiteral("00000000");
    return r;
}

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

QString gridKey(viewkit::LookupDialog *d)
{
    return d->grdView->model()->index(d->grdView->currentIndex().row(), 0).data().toString();
}

class LookupDialogTest : public test::ShellTest {
protected:
    void makeTable(const QList<QPair<QVariant, QVariant>> &rows)
    {
        auto db = db::Database::open(dbPath());
        db->exec(QStringLiteral("CREATE TABLE LOOKT (K TEXT, D TEXT)"));
        for (const auto &r : rows)
            db->exec(QStringLiteral("INSERT INTO LOOKT (K, D) VALUES (?, ?)"), {r.first, r.second});
    }
    viewkit::LookupRequest tableSearch()
    {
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
        EXPECT_EQ(d->cboSearch[0]->count(), 12);
        QLineEdit *keys = d->cboSearch[0]->lineEdit();

        keys->selectAll();
        QTest::keyClicks(d->cboSearch[0], QStringLiteral("1007"));
        EXPECT_EQ(gridKey(d), QStringLiteral("00001001")) << "the grid waits for Enter";
        QTest::keyClick(d->cboSearch[0], Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "Enter never closes the dialog";
        EXPECT_EQ(keys->text(), QStringLiteral("00001007"));
        EXPECT_EQ(keys->selectedText(), QStringLiteral("00001007"));
        EXPECT_EQ(gridKey(d), QStringLiteral("00001007"));
        EXPECT_EQ(d->cboSearch[1]->currentText(), QStringLiteral("Weekly specials flyer"));

        QTest::keyClicks(d->cboSearch[0], QStringLiteral("99"));
        QTest::keyClick(d->cboSearch[0], Qt::Key_Return);
        EXPECT_EQ(keys->text(), QStringLiteral("99"));
        EXPECT_EQ(keys->selectedText(), QStringLiteral("99"));
        EXPECT_EQ(gridKey(d), QStringLiteral("00001007"));
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    viewkit::LookupRequest r = jobSearch();
    EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r), QStringLiteral("00001007"));

    EXPECT_EQ(m_shell.entries("status:"), (QStringList{"status:Search for Job Number...", "status:"}));
    const QStringList progress = m_shell.entries("progress");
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
        QTest::keyClick(d->cboSearch[1], 'o');
        EXPECT_EQ(names->text(), QStringLiteral("O'Brien & Sons"));
        EXPECT_EQ(names->selectedText(), QStringLiteral("'Brien & Sons"));
        QTest::keyClick(d->cboSearch[1], '\'');
        EXPECT_EQ(names->selectedText(), QStringLiteral("Brien & Sons"));
        EXPECT_EQ(gridKey(d), QStringLiteral("OBRIEN"));
        EXPECT_EQ(d->cboSearch[0]->currentText(), QStringLiteral("OBRIEN"));

        // A character that continues no name goes in before the completed rest;
        // the grid stays where it was.
        QTest::keyClick(d->cboSearch[1], 'x');
        EXPECT_EQ(names->text(), QStringLiteral("O'xBrien & Sons"));
        EXPECT_EQ(gridKey(d), QStringLiteral("OBRIEN"));
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    viewkit::LookupRequest r = clientSearch();
    EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r), QStringLiteral("OBRIEN"));
}

TEST_F(LookupDialogTest, NullKeysAndDescriptionsAndASingleRow)
{
    makeTable({{"A1", QVariant()}, {QVariant(), "orphan"}, {"B2", "Bee"}});
    viewkit::LookupDialog d;
    viewkit::LookupRequest r = tableSearch();
    r.vbShow = false;
    r.vbDestroy = false;
    EXPECT_EQ(d.lookUp(r), QString());
    EXPECT_EQ(d.grdView->model()->rowCount(), 3);
    ASSERT_EQ(d.cboSearch[0]->count(), 2);
    EXPECT_EQ(d.cboSearch[0]->itemText(1), QStringLiteral("B2"));
    EXPECT_EQ(d.cboSearch[1]->itemText(0), QStringLiteral("Description N/A for Job A1"));
    EXPECT_EQ(d.cboSearch[1]->itemText(1), QStringLiteral("Bee"));

    { auto db = db::Database::open(dbPath()); db->exec(QStringLiteral("DELETE FROM LOOKT WHERE K IS NULL OR K <> 'B2'")); }
    m_shell.log.clear();
    d.lookUp(r);
    EXPECT_EQ(m_shell.entries("progress").mid(0, 2), (QStringList{"progressMin:0", "progressMax:1"}));
}

TEST_F(LookupDialogTest, AnEmptySourceReturnsAtOnceWithoutTheDialog)
{
    makeTable({});
    test::failIfShown();
    viewkit::LookupRequest r = tableSearch();
    EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r), QString());
    EXPECT_EQ(m_shell.entries("status:").last(), QStringLiteral("status:"));
    EXPECT_TRUE(m_shell.entries("progress").isEmpty());
}

TEST_F(LookupDialogTest, CheckBoxAnswerOnlyAfterOk)
{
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
        EXPECT_EQ(viewkit::LookupDialog::lookUpWithSharedDialog(r), c.result) << c.name;
        EXPECT_EQ(r.vsChk, c.chkAfter) << c.name;
    }
}

TEST_F(LookupDialogTest, AKeptDialogKeepsItsListsAndOpensInKeyMode)
{
    viewkit::LookupDialog d;
    for (const char *k : {"ACME", "BLUEOAK", "HARBOR"})
        d.addItem(QString::fromLatin1(k), QStringLiteral("name of ") + k);
    viewkit::LookupRequest r = clientSearch();
    r.vbDestroy = false;
    r.vbLoad = false;
    r.vsSelected = QStringLiteral("HARBOR");

    whenShown<viewkit::LookupDialog>([&d](viewkit::LookupDialog *shown) {
        EXPECT_EQ(shown, &d);
        EXPECT_EQ(d.cboSearch[0]->currentText(), QStringLiteral("HARBOR"));
        EXPECT_EQ(d.cboSearch[0]->count(), 3);
        QTest::mouseClick(d.optSearchBy[1], Qt::LeftButton);  // leave it in description mode
        QTest::mouseClick(d.btnAction[1], Qt::LeftButton);
    });
    EXPECT_EQ(d.lookUp(r), QString());

    r.vsSelected = QStringLiteral("BLUEOAK");
    whenShown<viewkit::LookupDialog>([&d](viewkit::LookupDialog *) {
        EXPECT_TRUE(d.optSearchBy[0]->isChecked());
        EXPECT_TRUE(d.cboSearch[0]->isVisible());
        EXPECT_EQ(d.cboSearch[0]->currentText(), QStringLiteral("BLUEOAK"));
        EXPECT_EQ(d.cboSearch[1]->count(), 3);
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
    EXPECT_THROW(viewkit::LookupDialog::lookUpWithSharedDialog(r), db::DbError);
    EXPECT_EQ(m_shell.entries("status:").last(), QStringLiteral("status:"));
}

TEST(LookupTypeAhead, CompletesFromTheFirstMatchingItem)
{
    QComboBox combo;
    viewkit::prepareLookupCombo(&combo);
    combo.addItems({"ABC", "ABD", "XYZ"});
    combo.setEditText(QString());
    int after = 0;
    new viewkit::LookupTypeAhead(&combo, [&after] { ++after; });
    combo.show();
    QLineEdit *edit = combo.lineEdit();

    QTest::keyClick(&combo, 'a');
    EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("BC"));
    QTest::keyClick(&combo, 'b');
    EXPECT_EQ(edit->selectedText(), QStringLiteral("C"));
    QTest::keyClick(&combo, 'd');
    EXPECT_EQ(edit->text(), QStringLiteral("ABD"));
    EXPECT_EQ(edit->selectedText(), QString());

    edit->selectAll();                      // a fully selected text starts afresh
    QTest::keyClick(&combo, 'x');
    EXPECT_EQ(edit->text(), QStringLiteral("XYZ"));

    edit->setText(QStringLiteral("ABC"));
    edit->setSelection(1, 2);
    QTest::keyClick(&combo, 'q');           // continues no item
    EXPECT_EQ(edit->text(), QStringLiteral("AqBC"));
    QTest::keyClick(&combo, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
    EXPECT_EQ(after, 5) << "every character key, not Backspace";
    EXPECT_EQ(combo.count(), 3) << "nothing typed is added to the list";
}

TEST(LookupFormat, ZerosFormatNumbersOnly)
{
    EXPECT_EQ(viewkit::formatNumberText("1234", "00000000"), QStringLiteral("00001234"));
    EXPECT_EQ(viewkit::formatNumberText(" 7 ", "000"), QStringLiteral("007"));
    EXPECT_EQ(viewkit::formatNumberText("123456789", "0000"), QStringLiteral("123456789"));
    EXPECT_EQ(viewkit::formatNumberText("2.5", "0.00"), QStringLiteral("2.50"));
    EXPECT_EQ(viewkit::formatNumberText("12ab", "00000000"), QStringLiteral("12ab"));
    EXPECT_EQ(viewkit::formatNumberText("12", "#,##"), QStringLiteral("12"));
}

} // namespace
