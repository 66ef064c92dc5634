// The job-entry view driven as a user drives it: keys, boxes and buttons on
// the sample shop, and what lands in the database.
#include "JobsFixture.h"

#include "dos/files/JobRegister.h"
#include "dos/load/DosLoader.h"
#include "dos/load/PeriodicLoads.h"
#include "jobs/JobEntryView.h"
#include "platform/Services.h"
#include "platform/prompter/QtPrompter.h"
#include "shop/jobs/JobStore.h"
#include "viewkit/LookupDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace dk;
using namespace dk::jobs;

namespace {

class JobEntryViewTest : public test::JobsTest {
protected:
    JobEntryView *openView()
    {
        auto *v = new JobEntryView;
        show(v);
        return v;
    }
    // Compatible mode, a register of jobs 1003 and 1004, and job 1003
    // opened for editing (PgDn twice, F2) with 1750 typed as its quantity.
    JobEntryView *editJob1003InCompatibleMode()
    {
        compatibleMode();
        writeDosJobLog({QStringLiteral("00001003"), QStringLiteral("00001004")});
        JobEntryView *v = openView();
        key(v, Qt::Key_PageDown);
        key(v, Qt::Key_PageDown);
        key(v, Qt::Key_F2);
        type(v, QStringLiteral("txtQty"), QStringLiteral("1750"));
        return v;
    }
    QString shown(JobEntryView *v, const QString &label) { return v->findChild<QLabel *>(label)->text(); }
    // Station B's save of job 00001003 in compatible mode, on its own
    // connection: the row (set: the columns it changes), then the register.
    void saveJob1003AsStationB(const QString &set)
    {
        auto db = open();
        db::Transaction t(*db);
        db->exec(QStringLiteral("UPDATE JOBLOG SET %1 WHERE JOB = '00001003'").arg(set));
        const qint64 rid = db->scalar(QStringLiteral("SELECT rowid FROM JOBLOG WHERE JOB = '00001003'")).toLongLong();
        ASSERT_TRUE(JobStore::writeJobToDos(*db, rid, {dosDir(), true, db.get()}).ok());
        t.commit();
    }
    // The eight header buttons, first to last, 1 for enabled.
    QString buttons(JobEntryView *v)
    {
        QString s;
        for (const char *name : {"navFirst", "navPrevious", "navAdd", "navCancel", "navSave", "navDelete", "navNext", "navLast"})
            s += v->findChild<QToolButton *>(QString::fromLatin1(name))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    // The next search dialog shown moves to the row with this key and
    // closes with its choice.
    static void chooseInNextLookup(const QString &key)
    {
        test::whenModal([key](QWidget *w) {
            auto *d = static_cast<viewkit::LookupDialog *>(w);
            auto *m = d->grdView->model();
            for (int r = 0; r < m->rowCount(); ++r)
                if (m->index(r, 0).data().toString() == key)
                    d->grdView->setCurrentIndex(m->index(r, 0));
            d->btnAction[0]->click();
        }, "dk::viewkit::LookupDialog");
    }
};

TEST(JobCounter, Texts)
{
    EXPECT_EQ(jobCounterText(0), QStringLiteral("No jobs on file"));
    EXPECT_EQ(jobCounterText(1), QStringLiteral("1 job on file"));
    EXPECT_EQ(jobCounterText(2), QStringLiteral("2 jobs on file"));
    EXPECT_EQ(jobCounterText(1234), QLocale().toString(1234) + QStringLiteral(" jobs on file"));
}

TEST_F(JobEntryViewTest, BrowsesInJobOrderWithButtonsByPosition)
{
    JobEntryView *v = openView();
    EXPECT_EQ(v->counterText(), QStringLiteral("12 jobs on file"));
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001001"));
    EXPECT_EQ(shown(v, QStringLiteral("lblName")), QStringLiteral("Acme Hardware"));
    EXPECT_EQ(shown(v, QStringLiteral("lblCSR")), QStringLiteral("Jill Dawson"));
    EXPECT_TRUE(v->findChild<QCheckBox *>(QStringLiteral("chkStatus"))->isChecked());
    EXPECT_EQ(buttons(v), QStringLiteral("00100111"));

    key(v, Qt::Key_Home);          // First is disabled: swallowed
    key(v, Qt::Key_PageUp);
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001001"));
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001002"));
    key(v, Qt::Key_PageDown, Qt::ControlModifier); // passed on, moves nothing
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001002"));
    key(v, Qt::Key_End);
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001012"));
    EXPECT_EQ(buttons(v), QStringLiteral("11100100"));
    key(v, Qt::Key_Escape);        // browse mode: swallowed, nothing happens
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Browse);
}

TEST_F(JobEntryViewTest, AnEmptyRegisterOffersOnlyNew)
{
    exec(QStringLiteral("DELETE FROM JOBLOG"));
    JobEntryView *v = openView();
    EXPECT_EQ(v->counterText(), QStringLiteral("No jobs on file"));
    EXPECT_EQ(buttons(v), QStringLiteral("00100000"));
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(m_prompter.asked().isEmpty());
}

TEST_F(JobEntryViewTest, ANewJobTypedWithApostrophesIsSavedUnderTheNextNumber)
{
    JobEntryView *v = openView();
    key(v, Qt::Key_Insert);
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Adding);
    EXPECT_EQ(buttons(v), QStringLiteral("00011000"));
    EXPECT_EQ(box(v, QStringLiteral("txtDueTime"))->text(), QStringLiteral("17:00"));
    type(v, QStringLiteral("txtDueDate"), QStringLiteral("12312026"));
    type(v, QStringLiteral("txtAcctNo"), QStringLiteral("obrien"));
    type(v, QStringLiteral("txtProdCode"), QStringLiteral("2"));
    type(v, QStringLiteral("txtQuote"), QStringLiteral("Q'77"));
    type(v, QStringLiteral("txtQty"), QStringLiteral("750"));
    type(v, QStringLiteral("txtStockID"), QStringLiteral("101"));
    v->findChild<QPlainTextEdit *>(QStringLiteral("txtDescription"))->setPlainText(QStringLiteral("Kate's 'rush' reprint"));
    EXPECT_EQ(box(v, QStringLiteral("txtAcctNo"))->text(), QStringLiteral("OBRIEN"));
    EXPECT_EQ(box(v, QStringLiteral("txtProdCode"))->text(), QStringLiteral("02"));
    EXPECT_EQ(box(v, QStringLiteral("txtPhone"))->text(), QStringLiteral("(217)555-0177"));
    key(v, Qt::Key_F10);

    EXPECT_EQ(v->mode(), JobEntryView::Mode::Browse) << m_prompter.messages().join(" / ").toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT JOB, ACCTNO, ACCTNAME, PHONE, PRODCODE, QUOTENO, QTY, STOCKNO, DESCRIPTION, ESTCOST, ESTHRS, STATUS, DUETIME, DUEDATE FROM JOBLOG WHERE JOB = '00001013'")),
              QStringList{QStringLiteral("00001013|OBRIEN|O'Brien & Sons|(217)555-0177|02|Q'77|750|0101|Kate's 'rush' reprint|0|0|0|1899-12-30 17:00:00|2026-12-31 00:00:00")});
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001013"));
    EXPECT_EQ(v->counterText(), QStringLiteral("13 jobs on file"));
}

// Prod Code 8 is product 08, as the products view stores a product typed
// 8; a shop where an older save stored it as 8 finds it by either form. Its
// name shows beside the box, and the job saved with 08 shows it again.
TEST_F(JobEntryViewTest, AProdCodeTypedShortFindsItsProductInEitherForm)
{
    for (const char *stored : {"08", "8"}) {
        SCOPED_TRACE(stored);
        exec(QStringLiteral("DELETE FROM PROD WHERE PRODUCTID IN ('8', '08')"));
        exec(QStringLiteral("INSERT INTO PROD (PRODUCTID, \"DESC\") VALUES (?, 'Walk cards')"), {QString::fromLatin1(stored)});
        JobEntryView *v = openView();
        press(Qt::Key_Insert);
        press(Qt::Key_P, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), box(v, QStringLiteral("txtProdCode")));
        typeHere(QStringLiteral("8"));
        press(Qt::Key_Tab);
        EXPECT_EQ(box(v, QStringLiteral("txtProdCode"))->text(), QStringLiteral("08"));
        EXPECT_EQ(shown(v, QStringLiteral("lblProdDesc")), QStringLiteral("Walk cards"));
        press(Qt::Key_F10);
        ASSERT_EQ(v->mode(), JobEntryView::Mode::Browse) << m_prompter.messages().join(" / ").toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT PRODCODE FROM JOBLOG WHERE rowid = (SELECT MAX(rowid) FROM JOBLOG)")).toString(),
                  QStringLiteral("08"));
        EXPECT_EQ(shown(v, QStringLiteral("lblProdDesc")), QStringLiteral("Walk cards"));
        closeWindows();
    }
}

// Prod Code and Stock ID name a product and a stock item by their keys:
// digits, with blanks around them or fewer zeros, are filled out when the
// box is left and saved so; a sign, a point, an exponent, a letter or a
// digit of another script is refused in words when the job is saved, and
// no job is saved.
TEST_F(JobEntryViewTest, AProdCodeOrStockIdTakesTheKeyOfItsRecordInItsOneForm)
{
    const struct {
        Qt::Key accelerator;
        const char *box, *column;
        const char *filled; // 5 filled out
        const char *refusal;
    } boxes[] = {
        {Qt::Key_P, "txtProdCode", "PRODCODE", "05", "Prod Code takes digits only, up to 2 (5 is saved as 05)."},
        {Qt::Key_K, "txtStockID", "STOCKNO", "0005", "Stock ID takes digits only, up to 4 (5 is saved as 0005)."},
    };
    const QStringList saved{"5", " 5", "5 ", "05"};
    const QStringList refused{"+5", "-5", "5.", ".5", "5.0", "1e1", QString(QChar(0x0665)), "5a"};
    for (const auto &b : boxes) {
        for (const QString &typed : saved + refused) {
            SCOPED_TRACE((QString::fromLatin1(b.box) + " \"" + typed + "\"").toStdString());
            m_prompter.clear();
            const int jobs = scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt();
            JobEntryView *v = openView();
            press(Qt::Key_Insert);
            press(b.accelerator, Qt::AltModifier);
            ASSERT_EQ(QApplication::focusWidget(), box(v, QString::fromLatin1(b.box)));
            typeHere(typed);
            press(Qt::Key_Tab);
            press(Qt::Key_F10);
            if (saved.contains(typed)) {
                ASSERT_EQ(v->mode(), JobEntryView::Mode::Browse) << m_prompter.messages().join(" / ").toStdString();
                EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM JOBLOG WHERE rowid = (SELECT MAX(rowid) FROM JOBLOG)").arg(QLatin1String(b.column)))
                              .toString(),
                          QString::fromLatin1(b.filled));
            } else {
                EXPECT_EQ(v->mode(), JobEntryView::Mode::Adding);
                EXPECT_EQ(m_prompter.lastMessage(), QString::fromLatin1(b.refusal));
                EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt(), jobs);
            }
            closeWindows();
        }
    }
}

TEST_F(JobEntryViewTest, BadInputGetsAMessageAndLosesNothing)
{
    JobEntryView *v = openView();
    const int jobs = scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt();
    const struct { const char *name; const char *box; const char *text; const char *message; } cases[] = {
        {"quantity", "txtQty", "ten", "Qty must be a"},
        {"cost", "txtEstCost", "12,5x", "Est Cost must be a number"},
        {"due before start", "txtDueDate", "01012000", "before the start date"},
        {"a date that is none", "txtProofDate", "13452026", "is not a date"},
        {"a time that is none", "txtDueTime", "2599", "is not a time of day"},
        {"a job number that is none", "txtJobNo", "12a", "The job number must be eight digits (\"12a\" is not)."},
    };
    for (const auto &c : cases) {
        m_prompter.clear();
        key(v, Qt::Key_Insert);
        type(v, QStringLiteral("txtQuote"), QStringLiteral("Q1"));
        type(v, QString::fromLatin1(c.box), QString::fromLatin1(c.text));
        key(v, Qt::Key_F10);
        EXPECT_EQ(v->mode(), JobEntryView::Mode::Adding) << c.name;
        EXPECT_TRUE(m_prompter.lastMessage().contains(QString::fromLatin1(c.message))) << c.name << ": " << m_prompter.lastMessage().toStdString();
        EXPECT_EQ(box(v, QString::fromLatin1(c.box))->text().remove(QRegularExpression("[^0-9a-z,]")),
                  QString::fromLatin1(c.text).remove(QRegularExpression("[^0-9a-z,]"))) << c.name << ": the entry stays to be corrected";
        key(v, Qt::Key_Escape);
        EXPECT_EQ(v->mode(), JobEntryView::Mode::Browse) << c.name;
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt(), jobs);
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001001")) << "Esc returns to the job shown before";
}

TEST_F(JobEntryViewTest, TheJobNumberBoxFormatsChecksOrDraws)
{
    JobEntryView *v = openView();
    key(v, Qt::Key_Insert);
    QLineEdit *no = box(v, QStringLiteral("txtJobNo"));
    type(v, QStringLiteral("txtJobNo"), QStringLiteral("12"));
    key(v, Qt::Key_Tab);
    EXPECT_EQ(no->text(), QStringLiteral("00000012"));
    type(v, QStringLiteral("txtJobNo"), QStringLiteral("12a"));
    key(v, Qt::Key_Tab);
    EXPECT_EQ(no->text(), QString()) << "not a number: emptied";
    type(v, QStringLiteral("txtJobNo"), QStringLiteral("1003"));
    key(v, Qt::Key_Tab);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(QStringLiteral("Job '00001003' already exist.")));
    EXPECT_EQ(QApplication::focusWidget(), no);
    type(v, QStringLiteral("txtJobNo"), QString());
    key(v, Qt::Key_Tab);
    EXPECT_EQ(no->text(), QStringLiteral("00001013")) << "an empty box draws the next number";
    key(v, Qt::Key_Escape);
    EXPECT_EQ(scalar(QStringLiteral("SELECT JOB FROM MAXJOB")).toString(), QStringLiteral("00001013")) << "the drawn number stays used";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt(), 12);
}

// A new job's number refused as used, in a real message box closed with
// Enter: when Job No is left (the number on file already) and when the
// save finds that another station took the number meanwhile. Either way
// the keys are back in Job No, its number selected, so the next keys type
// a new one.
TEST_F(JobEntryViewTest, AfterTheJobNumberIsRefusedAsUsedTheKeysAreBackInJobNo)
{
    QtPrompter dialogs;
    installPrompter(&dialogs);
    for (const bool atSave : {false, true}) {
        SCOPED_TRACE(atSave ? "at the save" : "on leaving Job No");
        JobEntryView *v = openView();
        QLineEdit *no = box(v, QStringLiteral("txtJobNo"));
        key(v, Qt::Key_Insert);
        type(v, QStringLiteral("txtJobNo"), atSave ? QStringLiteral("2001") : QStringLiteral("1003"));
        QString said;
        const auto closeWithEnter = [&said](QWidget *dlg) {
            said = static_cast<QMessageBox *>(dlg)->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        };
        if (atSave) {
            press(Qt::Key_Tab);
            type(v, QStringLiteral("txtQty"), QStringLiteral("300"));
            exec(QStringLiteral("INSERT INTO JOBLOG (JOB, QTY) VALUES ('00002001', 5)"));
            test::whenModal(closeWithEnter, "QMessageBox");
            press(Qt::Key_F10);
        } else {
            test::whenModal(closeWithEnter, "QMessageBox");
            press(Qt::Key_Tab);
        }
        settle();
        // The window active again as the box goes, as a window manager makes it.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(v->window());
        settle();
        const QString number = atSave ? QStringLiteral("00002001") : QStringLiteral("00001003");
        EXPECT_TRUE(said.startsWith(QStringLiteral("Job '%1' already exist.").arg(number))) << said.toStdString();
        EXPECT_EQ(v->mode(), JobEntryView::Mode::Adding);
        EXPECT_EQ(QApplication::focusWidget(), no) << "the keys are back in Job No";
        typeHere(QStringLiteral("2002"));
        EXPECT_EQ(no->text(), QStringLiteral("2002")) << "the refused number is typed over";
        key(v, Qt::Key_Escape);
        closeWindows();
    }
    installPrompter(&m_prompter);
}

TEST_F(JobEntryViewTest, EditingKeepsTheNumberAndTheKeysOfTheBoxes)
{
    JobEntryView *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);       // 00001003
    key(v, Qt::Key_F2);
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Editing);
    EXPECT_TRUE(box(v, QStringLiteral("txtJobNo"))->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), box(v, QStringLiteral("txtStartDate")));
    type(v, QStringLiteral("txtQuote"), QStringLiteral("Qd"));
    key(v, Qt::Key_End);            // swallowed: Last is disabled
    key(v, Qt::Key_D);
    EXPECT_EQ(box(v, QStringLiteral("txtQuote"))->text(), QStringLiteral("Qdd")) << "a d typed into a box is typed";
    v->findChild<QCheckBox *>(QStringLiteral("chkStatus"))->setChecked(true);
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Browse);
    EXPECT_EQ(rows(QStringLiteral("SELECT QUOTENO, STATUS FROM JOBLOG WHERE JOB = '00001003'")), QStringList{QStringLiteral("Qdd|1")});
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001003"));
}

// In compatible mode a job saved here goes into the DOS job register too:
// an edited job over its own record, a new one after the last; the refresh
// then reads back what was saved instead of putting the old values over it.
// A register that cannot be written leaves the job as it was.
TEST_F(JobEntryViewTest, CompatibleSavesReachTheDosJobRegisterAndSurviveTheRefresh)
{
    JobEntryView *v = editJob1003InCompatibleMode();
    type(v, QStringLiteral("txtProofDate"), QStringLiteral("03042026"));
    type(v, QStringLiteral("txtBindDate"), QStringLiteral("03092026"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Browse) << m_prompter.messages().join(" / ").toStdString();
    key(v, Qt::Key_Insert);
    type(v, QStringLiteral("txtQty"), QStringLiteral("300"));
    v->findChild<QPlainTextEdit *>(QStringLiteral("txtDescription"))->setPlainText(QStringLiteral("Raffle tickets"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Browse) << m_prompter.messages().join(" / ").toStdString();

    EXPECT_EQ(dosJobLog(), (QStringList{QStringLiteral("00001003"), QStringLiteral("00001004"), QStringLiteral("00001013")}));
    QFile f(dosDir() + QStringLiteral("Job.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    EXPECT_EQ(all.left(3), QByteArray(" 4 "));
    const dos::JobLogRecord edited = dos::decodeJobLogRecord(all.mid(dos::kJobLogLength, dos::kJobLogLength));
    EXPECT_EQ(edited.qty.trimmed(), QStringLiteral("1750"));
    EXPECT_EQ(edited.proofDate, QStringLiteral("03/04/26"));
    EXPECT_EQ(edited.bindDate, QStringLiteral("03/09/26"));
    EXPECT_EQ(dos::decodeJobLogRecord(all.mid(3 * dos::kJobLogLength, dos::kJobLogLength)).desc.trimmed(), QStringLiteral("Raffle tickets"));

    // The refresh reads the register back: what was saved stays.
    const QString saved = QStringLiteral("SELECT JOB, QTY, ESTCOST, PROOFDATE, BINDDATE, \"DESC\", DESCRIPTION FROM JOBLOG WHERE JOB IN ('00001003', '00001013') ORDER BY JOB");
    const QStringList before = rows(saved);
    dosimport::DosLoader loader;
    ASSERT_TRUE(loader.importJobLog(dosDir() + QStringLiteral("job.log"), *open(), true, true).ok());
    EXPECT_EQ(rows(saved), before);
    EXPECT_TRUE(before.value(0).startsWith(QStringLiteral("00001003|1750|2850|2026-03-04 00:00:00|2026-03-09 00:00:00|"))) << before.value(0).toStdString();

    // A register the save cannot write: the save is rolled back and the
    // entry stays on screen.
    f.close();
    ASSERT_TRUE(QFile::remove(dosDir() + QStringLiteral("Job.log")));
    ASSERT_TRUE(QDir().mkpath(dosDir() + QStringLiteral("Job.log")));
    key(v, Qt::Key_F2);
    type(v, QStringLiteral("txtQty"), QStringLiteral("999"));
    key(v, Qt::Key_F10);
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Editing);
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("Job.log"))) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(box(v, QStringLiteral("txtQty"))->text(), QStringLiteral("999"));
    EXPECT_EQ(rows(saved), before);
}

// In compatible mode a job that another station saved while it was being
// edited here (its register record with it) is not written over: the save
// is refused in words that say so, and JOBLOG and the DOS register stay as
// the other station left them. The entry stays when the user keeps it.
TEST_F(JobEntryViewTest, ACompatibleSaveOverAJobAnotherStationChangedMeanwhileIsRefused)
{
    JobEntryView *v = editJob1003InCompatibleMode();
    ASSERT_NO_FATAL_FAILURE(saveJob1003AsStationB(QStringLiteral("QUOTENO = 'B7'")));
    const QStringList job = rows(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001003'"));
    QFile f(dosDir() + QStringLiteral("Job.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray registerWas = f.readAll();
    f.close();

    m_prompter.answer(Prompter::Answer::No);
    key(v, Qt::Key_F10);
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked().first().title, QStringLiteral("Record Changed"));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(
        QStringLiteral("This job was changed by another station, or by the DOS version through the refresh, after you began to edit it")))
        << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(m_prompter.asked().first().helpAnchor, QStringLiteral("record-changed"));
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Editing);
    EXPECT_EQ(box(v, QStringLiteral("txtQty"))->text(), QStringLiteral("1750"));
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001003'")), job);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), registerWas);

    // Leaving the entry kept after the refusal shows the job as it stands.
    m_prompter.clear();
    key(v, Qt::Key_Escape);
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Browse);
    EXPECT_EQ(shown(v, QStringLiteral("lblQuote")), QStringLiteral("B7"));
    key(v, Qt::Key_F2);
    type(v, QStringLiteral("txtQty"), QStringLiteral("1800"));
    key(v, Qt::Key_F10);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT QUOTENO, QTY FROM JOBLOG WHERE JOB = '00001003'")), QStringList{QStringLiteral("B7|1800")});
}

// Both stations show job 00001003 in compatible mode; station B adds to its
// description and saves; station A deletes the job as it showed it. A save
// from A would be refused, so the delete is: the job's row, its lines, its
// register record and its detail file all stay, A is told, and A then sees
// the job as B left it. A job B deleted is told the same way.
TEST_F(JobEntryViewTest, ACompatibleDeleteOfAJobAnotherStationChangedMeanwhileIsRefused)
{
    compatibleMode();
    writeDosJobLog({QStringLiteral("00001003"), QStringLiteral("00001004")});
    QFile detail(dosDir() + QStringLiteral("00001003.dat"));
    ASSERT_TRUE(detail.open(QIODevice::WriteOnly));
    detail.write(QByteArray(34, ' '));
    detail.close();
    JobEntryView *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);
    ASSERT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001003"));
    ASSERT_NO_FATAL_FAILURE(saveJob1003AsStationB(QStringLiteral("DESCRIPTION = DESCRIPTION || ' B2'")));
    const QStringList job = rows(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001003'")),
                      lines = rows(QStringLiteral("SELECT * FROM JOB WHERE JOB = '00001003' ORDER BY ID"));
    QFile f(dosDir() + QStringLiteral("Job.log"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray registerWas = f.readAll();
    f.close();

    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(m_prompter.asked().size(), 2) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(m_prompter.asked().last().title, QStringLiteral("Record Changed"));
    EXPECT_EQ(m_prompter.asked().last().helpAnchor, QStringLiteral("record-changed"));
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(
        QStringLiteral("This job was changed by another station, or by the DOS version through the refresh, after it was shown, "
                       "so it was not deleted.")))
        << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM JOBLOG WHERE JOB = '00001003'")), job);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM JOB WHERE JOB = '00001003' ORDER BY ID")), lines);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), registerWas);
    f.close();
    EXPECT_TRUE(QFile::exists(dosDir() + QStringLiteral("00001003.dat")));
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001003")) << "the job as it stands";
    EXPECT_TRUE(v->findChild<QLabel *>(QStringLiteral("lblDescription"))->text().endsWith(QStringLiteral(" B2")));

    // Deleted by B: told, and the view moves to the job nearest to it.
    exec(QStringLiteral("DELETE FROM JOB WHERE JOB = '00001004'"));
    exec(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = '00001004'"));
    m_prompter.clear();
    key(v, Qt::Key_PageDown);
    ASSERT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001004")) << "the page read before B's delete";
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(m_prompter.asked().size(), 2);
    EXPECT_TRUE(m_prompter.lastMessage().startsWith(
        QStringLiteral("Job 00001004 is no longer on file: another station has deleted or archived it.")))
        << m_prompter.lastMessage().toStdString();
    EXPECT_NE(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001004"));
}

// The refresh reads back what this station saved into the register: a job
// saved, edited again, and the refresh run before the next save is no other
// station's change, so the save goes through.
TEST_F(JobEntryViewTest, AnEditAcrossARefreshOfTheStationsOwnSaveIsSaved)
{
    JobEntryView *v = editJob1003InCompatibleMode();
    type(v, QStringLiteral("txtQuote"), QStringLiteral("Q'77"));
    type(v, QStringLiteral("txtProofDate"), QStringLiteral("03042026"));
    type(v, QStringLiteral("txtEstCost"), QStringLiteral("2850.5"));
    v->findChild<QPlainTextEdit *>(QStringLiteral("txtDescription"))->setPlainText(QStringLiteral("Raffle tickets, two colours"));
    key(v, Qt::Key_F10);
    ASSERT_EQ(v->mode(), JobEntryView::Mode::Browse) << m_prompter.messages().join(" / ").toStdString();

    key(v, Qt::Key_F2);
    type(v, QStringLiteral("txtQuote"), QStringLiteral("Q78"));
    const dosimport::RefreshRun run = dosimport::runPeriodicLoads(state().dbPath, dosDir(), QDate::currentDate(), true);
    ASSERT_TRUE(run.errors.isEmpty()) << run.errors.toStdString();
    key(v, Qt::Key_F10);
    EXPECT_TRUE(m_prompter.asked().isEmpty()) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Browse);
    EXPECT_EQ(rows(QStringLiteral("SELECT QUOTENO, QTY FROM JOBLOG WHERE JOB = '00001003'")), QStringList{QStringLiteral("Q78|1750")});
}

TEST_F(JobEntryViewTest, AJobGoneMeanwhileIsARefusalAndTheEntryStays)
{
    JobEntryView *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);       // 00001003
    key(v, Qt::Key_F2);
    type(v, QStringLiteral("txtQuote"), QStringLiteral("Q9"));
    // Another station archives the job while it is being edited.
    exec(QStringLiteral("DELETE FROM JOBLOG WHERE JOB = '00001003'"));
    key(v, Qt::Key_F10);
    // Said in the store's own words, no error number and no support
    // request, in "Record Changed": No keeps the entry.
    ASSERT_EQ(m_prompter.asked().size(), 1);
    EXPECT_EQ(m_prompter.asked().first().title, QStringLiteral("Record Changed"));
    EXPECT_EQ(m_prompter.lastMessage(),
              QStringLiteral("Job 00001003 is no longer on file: another station has deleted or archived it.\n\nChoose Yes to drop "
                             "your changes and see the jobs as they stand now (the one nearest to it is shown), or No to stay in "
                             "your entry."));
    EXPECT_EQ(v->mode(), JobEntryView::Mode::Editing);
    EXPECT_EQ(box(v, QStringLiteral("txtQuote"))->text(), QStringLiteral("Q9"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE JOB = '00001003'")).toInt(), 0);
}

TEST_F(JobEntryViewTest, BrowsingNeverRewritesAStoredPhone)
{
    exec(QStringLiteral("UPDATE JOBLOG SET PHONE = '555-OWN' WHERE JOB = '00001001'"));
    exec(QStringLiteral("UPDATE JOBLOG SET ACCTNO = 'GONE', ACCTNAME = 'Gone Ltd', PHONE = '555-GONE' WHERE JOB = '00001002'"));
    const QStringList before = rows(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB"));
    JobEntryView *v = openView();
    EXPECT_EQ(shown(v, QStringLiteral("lblPhone")), QStringLiteral("(217)555-0111")) << "the client's phone is shown";
    key(v, Qt::Key_PageDown);
    EXPECT_EQ(shown(v, QStringLiteral("lblName")), QStringLiteral("Gone Ltd")) << "an unknown account keeps the job's own name";
    EXPECT_EQ(shown(v, QStringLiteral("lblPhone")), QStringLiteral("555-GONE"));
    key(v, Qt::Key_End);
    key(v, Qt::Key_Home);
    v->refreshOpenView();
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM JOBLOG ORDER BY JOB")), before);
}

TEST_F(JobEntryViewTest, AltDDeletesTheJobWithItsLinesAfterTheQuestion)
{
    JobEntryView *v = openView();
    key(v, Qt::Key_PageDown);
    key(v, Qt::Key_PageDown);
    m_prompter.answer(Prompter::Answer::No);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG")).toInt(), 12);
    m_prompter.answer(Prompter::Answer::Yes);
    key(v, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOBLOG WHERE JOB = '00001003'")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM JOB WHERE JOB = '00001003'")).toInt(), 0);
    EXPECT_EQ(v->counterText(), QStringLiteral("11 jobs on file"));
    EXPECT_EQ(shown(v, QStringLiteral("lblJobNo")), QStringLiteral("00001001"));
}

TEST_F(JobEntryViewTest, ASearchKeyLongerThanItsBoxIsRefused)
{
    exec(QStringLiteral("INSERT INTO CLIENT (CLIENTID, NAME, PHONE) VALUES ('AVERYLONGACCOUNT', 'Long Account Co', '1')"));
    JobEntryView *v = openView();
    key(v, Qt::Key_F2);
    const QString acct = box(v, QStringLiteral("txtAcctNo"))->text();
    chooseInNextLookup(QStringLiteral("AVERYLONGACCOUNT"));
    v->search(0);
    EXPECT_TRUE(m_prompter.lastMessage().contains(QStringLiteral("longer than the 10 characters"))) << m_prompter.lastMessage().toStdString();
    EXPECT_EQ(box(v, QStringLiteral("txtAcctNo"))->text(), acct);

    chooseInNextLookup(QStringLiteral("SUNRISE"));
    v->search(0);
    EXPECT_EQ(box(v, QStringLiteral("txtAcctNo"))->text(), QStringLiteral("SUNRISE"));
    EXPECT_EQ(shown(v, QStringLiteral("lblName")), QStringLiteral("Sunrise Bakery"));
    EXPECT_EQ(box(v, QStringLiteral("txtPhone"))->text(), QStringLiteral("(217)555-0168"));
}

TEST_F(JobEntryViewTest, TheViewChecksTheWipTableBeforeItIsShown)
{
    JobEntryView *v = new JobEntryView;
    EXPECT_TRUE(v->mayHost());
    EXPECT_TRUE(open()->hasTable(QStringLiteral("WIPDAT")));
    delete v;
}

// A view that cannot have its work-in-process table is not shown, and the
// box says which step failed.
TEST_F(JobEntryViewTest, AWipTableThatCannotBeMadeSaysWhichStepFailed)
{
    const struct { const char *spoil; const char *says; } cases[] = {
        {"DROP TABLE STOCK", " while populating WIP table."},
        {"CREATE VIEW WIPDAT AS SELECT 1 AS JOBNO", " while creating WIP table."},
        {"", " while checking for WIP table."},
    };
    const QString dbFile = state().dbPath;
    for (const auto &c : cases) {
        auto *v = new JobEntryView;
        m_prompter.clear();
        if (*c.spoil)
            exec(QString::fromLatin1(c.spoil));
        else
            state().db.reset(); // no connection to check on
        EXPECT_FALSE(v->mayHost()) << c.says;
        if (!state().db)
            state().db = db::Database::open(dbFile);
        ASSERT_EQ(m_prompter.messages().size(), 1) << c.says;
        EXPECT_TRUE(m_prompter.lastMessage().contains(QString::fromLatin1(c.says))) << m_prompter.lastMessage().toStdString();
        delete v;
    }
}

} // namespace
