// The client lookup dialog on the sample shop, driven by keys.
#include "DialogFixture.h"

#include "platform/db/Database.h"
#include "viewkit/ClientLookupDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace dk;
using namespace dk;
using namespace dk::viewkit;

namespace {

using test::whenShown;

// Reads column 0 of each row the job grid's model holds, in model order, so the tests compare job
// numbers as the model has them rather than as painted; an empty model gives an empty list.
QStringList gridJobs(viewkit::ClientLookupDialog *d)
{
    QStringList out;
    for (int r = 0; r < d->grdJobs->model()->rowCount(); ++r)
        out << d->grdJobs->model()->index(r, 0).data().toString();
    return out;
}

// Each test runs on a fresh sample shop made by ShellTest's SetUp, so the counts below (12 jobs,
// 12 names) rest on that data alone.
class ClientLookupTest : public test::ShellTest {};

TEST_F(ClientLookupTest, OpensWithEveryJobAndOkTakesTheFirst)
{
    // whenShown registers the driver before start() runs the dialog modally; the lambda runs once
    // the dialog is up, and start()'s return value is checked only after the dialog has closed.
    whenShown<viewkit::ClientLookupDialog>([](viewkit::ClientLookupDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Client Lookup"));
        EXPECT_TRUE(d->cboCustomer->currentText().isEmpty());
        EXPECT_EQ(gridJobs(d).size(), 12);
        EXPECT_EQ(gridJobs(d).first(), QStringLiteral("00001001"));
        // Twelve combo entries for twelve jobs, with the same name at index 0 and 1: the list
        // holds a name once per job, duplicates kept.
        EXPECT_EQ(d->cboCustomer->count(), 12) << "one name per job";
        EXPECT_EQ(d->cboCustomer->itemText(0), QStringLiteral("Acme Hardware"));
        EXPECT_EQ(d->cboCustomer->itemText(1), QStringLiteral("Acme Hardware"));
        // Return with nothing typed accepts on the grid's current row, the first job, which is
        // what start() returns.
        QTest::keyClick(d->cboCustomer, Qt::Key_Return);
    });
    EXPECT_EQ(viewkit::ClientLookupDialog::start(), QStringLiteral("00001001"));
}

TEST_F(ClientLookupTest, TypedNameCompletesAndListsThatClientsJobs)
{
    whenShown<viewkit::ClientLookupDialog>([](viewkit::ClientLookupDialog *d) {
        // After "h" and "a" the box completes to the full name and selects the untyped rest, so
        // the selection is the name minus its first two letters ("rbor Realty"), and the grid
        // narrows to that client's two jobs.
        QTest::keyClick(d->cboCustomer, 'h');
        QTest::keyClick(d->cboCustomer, 'a');
        EXPECT_EQ(d->cboCustomer->currentText(), QStringLiteral("Harbor Realty"));
        EXPECT_EQ(d->cboCustomer->lineEdit()->selectedText(), QStringLiteral("rbor Realty"));
        EXPECT_EQ(gridJobs(d), (QStringList{"00001004", "00001010"}));
        // Moves the current row to the second job before pressing btnAction[0], so OK returns that
        // row, not the first.
        d->grdJobs->setCurrentIndex(d->grdJobs->model()->index(1, 0));
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    EXPECT_EQ(viewkit::ClientLookupDialog::start(), QStringLiteral("00001010"));
}

TEST_F(ClientLookupTest, ANameWithAnApostropheWorks)
{
    whenShown<viewkit::ClientLookupDialog>([](viewkit::ClientLookupDialog *d) {
        // The apostrophe must pass into the filter as part of the name; both of that client's jobs
        // are listed.
        QTest::keyClicks(d->cboCustomer, QStringLiteral("O'"));
        EXPECT_EQ(d->cboCustomer->currentText(), QStringLiteral("O'Brien & Sons"));
        EXPECT_EQ(gridJobs(d), (QStringList{"00001005", "00001011"}));
        const QModelIndex second = d->grdJobs->model()->index(1, 0);
        // A double-click on a row closes the dialog with that row's job.
        test::doubleClick(d->grdJobs, second);
    });
    EXPECT_EQ(viewkit::ClientLookupDialog::start(), QStringLiteral("00001011"));
}

TEST_F(ClientLookupTest, APartNameListsNothingAndGivesNothing)
{
    whenShown<viewkit::ClientLookupDialog>([](viewkit::ClientLookupDialog *d) {
        // Sets a bare prefix without completion; filtering needs the whole name, so the grid is
        // empty and OK returns an empty string.
        d->cboCustomer->setEditText(QStringLiteral("Acme Hard"));
        EXPECT_TRUE(gridJobs(d).isEmpty());
        QTest::mouseClick(d->btnAction[0], Qt::LeftButton);
    });
    EXPECT_EQ(viewkit::ClientLookupDialog::start(), QString());
}

TEST_F(ClientLookupTest, ChoosingAListEntryFilters)
{
    whenShown<viewkit::ClientLookupDialog>([](viewkit::ClientLookupDialog *d) {
        const int i = d->cboCustomer->findText(QStringLiteral("City Library"));
        d->cboCustomer->setCurrentIndex(i);
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt sends only for a
        // user's choice, so the test emits it to run the dialog's handler.
        emit d->cboCustomer->activated(i);
        EXPECT_EQ(gridJobs(d), (QStringList{"00001003", "00001009"}));
        QTest::keyClick(d->cboCustomer, Qt::Key_Return);
    });
    EXPECT_EQ(viewkit::ClientLookupDialog::start(), QStringLiteral("00001003"));
}

TEST_F(ClientLookupTest, CancelEscAndTheCloseBoxGiveNothing)
{
    // Three ways out: Escape, btnAction[1], and the close box; each must make start() return an
    // empty string.
    const std::function<void(viewkit::ClientLookupDialog *)> ways[] = {
        [](viewkit::ClientLookupDialog *d) { QTest::keyClick(d->cboCustomer, Qt::Key_Escape); },
        [](viewkit::ClientLookupDialog *d) { QTest::mouseClick(d->btnAction[1], Qt::LeftButton); },
        [](viewkit::ClientLookupDialog *d) { d->close(); },
    };
    // Each round registers one driver and then runs one modal start(), so every way gets a fresh
    // dialog.
    for (const auto &way : ways) {
        whenShown<viewkit::ClientLookupDialog>(way);
        EXPECT_EQ(viewkit::ClientLookupDialog::start(), QString());
    }
}

TEST_F(ClientLookupTest, JobsWithoutAClientNameAndAnEmptyJobTable)
{
    {
        // Each database handle lives only inside its braces, ending before the dialog is built.
        auto db = db::Database::open(dbPath());
        // With one job's client name NULL the combo holds 11 names while the grid still lists all
        // 12 jobs.
        db->exec(QStringLiteral("UPDATE JOBLOG SET ACCTNAME = NULL WHERE JOB = '00001001'"));
    }
    {
        // Built without being shown: only what the constructor loads is checked, so no driver is
        // needed.
        viewkit::ClientLookupDialog d;
        EXPECT_EQ(d.cboCustomer->count(), 11);
        EXPECT_EQ(gridJobs(&d).size(), 12);
    }
    {
        auto db = db::Database::open(dbPath());
        // Both tables are emptied; the dialog then opens with an empty list and grid, and Return
        // gives an empty string.
        db->exec(QStringLiteral("DELETE FROM JOB"));
        db->exec(QStringLiteral("DELETE FROM JOBLOG"));
    }
    whenShown<viewkit::ClientLookupDialog>([](viewkit::ClientLookupDialog *d) {
        EXPECT_EQ(d->cboCustomer->count(), 0);
        EXPECT_TRUE(gridJobs(d).isEmpty());
        QTest::keyClick(d->cboCustomer, Qt::Key_Return);
    });
    EXPECT_EQ(viewkit::ClientLookupDialog::start(), QString());
}

} // namespace
