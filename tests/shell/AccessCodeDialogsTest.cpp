// The access-code prompt, the access guard and the revision dialog, driven by keys.
#include "DialogFixture.h"

#include "platform/db/Database.h"
#include "shop/shell/AccessCodeHash.h"
#include "shop/shell/AccessCodeStore.h"
#include "shell/AccessCodePrompt.h"
#include "shell/AccessCodeRevision.h"
#include "shell/AccessCodes.h"
#include "shell/AccessGuard.h"
#include "shell/ShellActions.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace dk;
using namespace dk::shell;

namespace {

using test::whenShown;

// Fixture over the shell test base, whose clock m_clock, message recorder m_prompter and dbPath()
// the tests use. It adds three helpers: one reads a stored hash straight from the database, one
// hands the prompt a fixed stored code, and one types into a box.
class AccessCodeDialogsTest : public test::ShellTest {
protected:
    // Opens a fresh connection on each call and returns the PASSWORD column of the PWD row with
    // that ID as text. The tests therefore check what the database holds, not what a dialog shows.
    QString storedHash(int id)
    {
        auto db = db::Database::open(dbPath());
        return db->scalar(QStringLiteral("SELECT PASSWORD FROM PWD WHERE ID = ?"), {id}).toString();
    }

    // The stored code as a reader gives it, the same whenever it is read.
    static AccessCodePrompt::StoredCode storedAs(const QString &hash)
    {
        // The lambda captures the hash by value, so the reader keeps its own copy after the
        // caller's string goes, and it gives the same value on every call.
        return [hash] { return hash; };
    }

    // Gives the box focus first, as a user clicking into it would, then sends the text as separate
    // key presses so that the dialog's edit handlers run.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }
};

// The stored hash is of "Gate7", yet "  gate7 " is accepted, with blanks around it and in lower
// case. Before any typing, the test also checks the title, the masked echo, the tooltip and the
// empty box.
TEST_F(AccessCodeDialogsTest, PromptAcceptsTheCodeInAnyCaseWithBlanksAround)
{
    const QString hash = hashAccessCode(QStringLiteral("Gate7"));
    // The handler is set up before start is called below, because start returns only once the
    // prompt has closed. start's result says whether the typed code was accepted.
    whenShown<AccessCodePrompt>([](AccessCodePrompt *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("A C C E S S   C O D E"));
        EXPECT_EQ(d->txtPassword->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d->txtPassword->toolTip(), QStringLiteral("Access Code"));
        EXPECT_TRUE(d->txtPassword->text().isEmpty());
        QTest::keyClicks(d->txtPassword, QStringLiteral("  gate7 "));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
    });
    EXPECT_TRUE(AccessCodePrompt::start(storedAs(hash)));
}

// Two wrong codes in turn each leave the prompt open, with the entry selected and a visible
// message. The right code is then sent with the OK button instead of Return.
TEST_F(AccessCodeDialogsTest, PromptKeepsAskingAfterAWrongCode)
{
    const QString hash = hashAccessCode(QStringLiteral("47302"));
    whenShown<AccessCodePrompt>([this](AccessCodePrompt *d) {
        EXPECT_FALSE(d->lblWrong->isVisible());
        for (const char *wrong : {"1111", "47303"}) {
            // Moving the clock by AccessCodeWait::maxSeconds before each try clears whatever pause
            // the previous wrong code earned. This test then checks only the message and the
            // selection, not the waiting.
            m_clock.advanceSeconds(AccessCodeWait::maxSeconds);   // past any pause a wrong code earned
            QTest::keyClicks(d->txtPassword, QString::fromLatin1(wrong));
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->txtPassword->selectedText(), QString::fromLatin1(wrong)) << "the wrong entry is selected for retyping";
            EXPECT_TRUE(d->lblWrong->isVisible()) << "a wrong code is shown, not only heard";
            EXPECT_EQ(d->lblWrong->text(), QStringLiteral("That access code is not right."));
        }
        m_clock.advanceSeconds(AccessCodeWait::maxSeconds);
        QTest::keyClicks(d->txtPassword, QStringLiteral("47302"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    EXPECT_TRUE(AccessCodePrompt::start(storedAs(hash)));
}

TEST_F(AccessCodeDialogsTest, WrongCodesCostAGrowingPauseThatARightCodeClears)
{
    const QString hash = hashAccessCode(QStringLiteral("47302"));
    // Each wrong code, typed as soon as the pause before it is over: the pause
    // it earns doubles, up to half a minute.
    const int pauses[] = {1, 2, 4, 8, 16, 30, 30};
    whenShown<AccessCodePrompt>([&](AccessCodePrompt *d) {
        // earned is 0 for the first round and 1 after it. Together with the pause - 1 advance
        // below, it puts each wrong code exactly at the end of the pause before it. For example,
        // the second wrong code comes 0 + 1 = 1 s after the first, which earned 1 s, and the third
        // comes 1 + 1 = 2 s after the second.
        int earned = 0;
        for (const int pause : pauses) {
            m_clock.advanceSeconds(earned);
            QTest::keyClicks(d->txtPassword, QStringLiteral("1111"));
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            EXPECT_EQ(d->lblWrong->text(), QStringLiteral("That access code is not right."));
            // The right code a second too soon is not even checked.
            m_clock.advanceSeconds(pause - 1);
            QTest::keyClicks(d->txtPassword, QStringLiteral("47302"));
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            EXPECT_TRUE(d->isVisible()) << "after " << pause << " s";
            EXPECT_EQ(d->lblWrong->text(), QStringLiteral("Wait a second before trying again.")) << "after " << pause << " s";
            // The second added at the top of the next round completes the pause, since pause - 1 +
            // 1 = pause.
            earned = 1;
        }
        // Closing the prompt does not clear the pause.
        QTest::keyClick(d->txtPassword, Qt::Key_Escape);
    });
    // Escape makes start return false. The loop left the clock 29 s into the 30 s pause earned by
    // the last wrong code, and that pause still stands for the next prompt.
    EXPECT_FALSE(AccessCodePrompt::start(storedAs(hash)));
    // The right code, typed in the pause and again once it is over.
    auto rightCodeAfterTheLastSecond = [this, &hash](const QString &first) {
        // With an empty first, only 47302 is typed, inside the remaining second of the 30 s pause.
        // Otherwise 1111 goes in first and earns a new 1 s pause; because a wrong entry is left
        // selected, the right code typed next replaces it.
        whenShown<AccessCodePrompt>([this, first](AccessCodePrompt *d) {
            for (const QString &code : {first, QStringLiteral("47302")}) {
                if (code.isEmpty())
                    continue;
                QTest::keyClicks(d->txtPassword, code);
                QTest::keyClick(d->txtPassword, Qt::Key_Return);
            }
            EXPECT_EQ(d->lblWrong->text(), QStringLiteral("Wait a second before trying again."));
            m_clock.advanceSeconds(1);
            // Return with no new keys sends again the code still in the box, now that the pause is
            // over.
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
        });
        return AccessCodePrompt::start(storedAs(hash));
    };
    EXPECT_TRUE(rightCodeAfterTheLastSecond(QString()));
    // The right code cleared it: a wrong one costs a second again.
    EXPECT_TRUE(rightCodeAfterTheLastSecond(QStringLiteral("1111")));
}

// The wall clock set back after a wrong code, by hand or by daylight
// saving's end: the pause is the one a wrong code earns, and the right code
// is taken once it is over.
TEST_F(AccessCodeDialogsTest, AClockSetBackNeverLengthensThePause)
{
    const QString hash = hashAccessCode(QStringLiteral("47302"));
    // The clock is set back by one hour, then by a whole day, and a fresh prompt is used each
    // time.
    for (const qint64 back : {qint64(3600), qint64(86400)}) {
        SCOPED_TRACE(back);
        whenShown<AccessCodePrompt>([this, back](AccessCodePrompt *d) {
            QTest::keyClicks(d->txtPassword, QStringLiteral("1111"));
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            EXPECT_EQ(d->lblWrong->text(), QStringLiteral("That access code is not right."));
            // The clock now reads earlier than when the wrong code was typed. The expectations
            // below require that only the one second earned is owed, and that the right code is
            // taken after it.
            m_clock.set(m_clock.now().addSecs(-back));
            QTest::keyClicks(d->txtPassword, QStringLiteral("47302"));
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            EXPECT_EQ(d->lblWrong->text(), QStringLiteral("Wait a second before trying again."));
            m_clock.advanceSeconds(1);
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            EXPECT_FALSE(d->isVisible()) << d->lblWrong->text().toStdString();
            // If the prompt is still open after a failed expectation, it is rejected so that the
            // modal loop ends and start returns instead of waiting.
            if (d->isVisible())
                d->reject();
        });
        EXPECT_TRUE(AccessCodePrompt::start(storedAs(hash)));
    }
}

// Three ways out are tried: Escape with the right code already typed, closing the window, and the
// Cancel button. Each makes start return false, so a right code counts only once it is submitted.
TEST_F(AccessCodeDialogsTest, PromptCancelledOrClosedRefuses)
{
    const QString hash = hashAccessCode(QStringLiteral("47302"));
    whenShown<AccessCodePrompt>([](AccessCodePrompt *d) {
        QTest::keyClicks(d->txtPassword, QStringLiteral("47302"));
        QTest::keyClick(d->txtPassword, Qt::Key_Escape);
    });
    EXPECT_FALSE(AccessCodePrompt::start(storedAs(hash)));
    whenShown<AccessCodePrompt>([](AccessCodePrompt *d) { d->close(); });
    EXPECT_FALSE(AccessCodePrompt::start(storedAs(hash)));
    whenShown<AccessCodePrompt>([](AccessCodePrompt *d) { QTest::mouseClick(d->btnCancel, Qt::LeftButton); });
    EXPECT_FALSE(AccessCodePrompt::start(storedAs(hash)));
}

// An empty string from the reader is taken as an unreadable code. Both an empty entry and 47302
// are refused with the read-failure message, not the wrong-code one, and afterwards no wrong code
// is counted.
TEST_F(AccessCodeDialogsTest, AnUnreadableCodeAcceptsNothingNotEvenAnEmptyEntry)
{
    whenShown<AccessCodePrompt>([](AccessCodePrompt *d) {
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        QTest::keyClicks(d->txtPassword, QStringLiteral("47302"));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->lblWrong->text(), QStringLiteral("The access code could not be read."));
        QTest::keyClick(d->txtPassword, Qt::Key_Escape);
    });
    EXPECT_FALSE(AccessCodePrompt::start(storedAs(QString())));
    // The user typed no wrong code: no pause is owed.
    EXPECT_EQ(accessCodes().wait.wrongCodes(), 0);
}

TEST_F(AccessCodeDialogsTest, GuardAsksTheMasterOrTheSecondaryCode)
{
    // askAccess refuses at this point because installAccessCodes has not run yet.
    EXPECT_FALSE(askAccess(AccessLevel::Master)) << "no asker installed: refused";
    installAccessCodes();
    // Changed once the guard is installed: each prompt reads the code as it is stored then.
    ASSERT_TRUE(savePasswords({{1, QStringLiteral("MASTER")}, {2, QStringLiteral("SECOND")}}));

    // Master is checked against code 1 and Secondary against code 2. Each level accepts its own
    // code in any case and refuses the other level's.
    const struct { AccessLevel level; const char *typed; bool granted; } cases[] = {
        {AccessLevel::Master, "master", true},
        {AccessLevel::Master, "second", false},
        {AccessLevel::Secondary, "SECOND", true},
        {AccessLevel::Secondary, "master", false},
    };
    for (const auto &c : cases) {
        m_clock.advanceSeconds(AccessCodeWait::maxSeconds);   // past any pause a wrong code earned
        const QString typed = QString::fromLatin1(c.typed);
        const bool granted = c.granted;
        whenShown<AccessCodePrompt>([typed, granted](AccessCodePrompt *d) {
            QTest::keyClicks(d->txtPassword, typed);
            QTest::keyClick(d->txtPassword, Qt::Key_Return);
            // A refused code leaves the prompt open, so Escape closes it and lets askAccess return
            // false.
            if (!granted)
                QTest::keyClick(d->txtPassword, Qt::Key_Escape);
        });
        EXPECT_EQ(askAccess(c.level), c.granted) << c.typed;
    }
}

// Another station changes a code while this one's prompt or revision dialog
// is open: the old code is refused, and the new one taken, the moment the
// user answers.
TEST_F(AccessCodeDialogsTest, EachAnswerIsCheckedAgainstTheCodeAsTheFileHoldsItThen)
{
    installAccessCodes();
    readAccessCodes();
    // Writes through a second connection of its own, the way another station would change a code
    // while this one's dialog is open.
    const auto changeElsewhere = [this](int id, const QString &code) {
        auto other = db::Database::open(dbPath());
        ASSERT_TRUE(saveAccessCodes(*other, {{id, code}}).ok());
    };
    whenShown<AccessCodePrompt>([&](AccessCodePrompt *d) {
        // Code 1 changes after the prompt has opened. The default 47302 is then refused, and
        // "elsewhere", typed in lower case after the pause, is accepted.
        changeElsewhere(1, QStringLiteral("ELSEWHERE"));
        QTest::keyClicks(d->txtPassword, QStringLiteral("47302"));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible()) << "the old code taken";
        EXPECT_EQ(d->lblWrong->text(), QStringLiteral("That access code is not right."));
        m_clock.advanceSeconds(AccessCodeWait::maxSeconds);
        QTest::keyClicks(d->txtPassword, QStringLiteral("elsewhere"));
        QTest::keyClick(d->txtPassword, Qt::Key_Return);
        if (d->isVisible())
            d->reject();
    });
    EXPECT_TRUE(askAccess(AccessLevel::Master));

    // Row index 1 of the revision dialog edits code 2, as the storedHash(2) checks below show.
    whenShown<AccessCodeRevision>([&](AccessCodeRevision *d) {
        changeElsewhere(2, QStringLiteral("MOVED"));
        type(d->txtOrig[1], QStringLiteral("47302"));
        type(d->txtNew[1], QStringLiteral("MINE"));
        type(d->txtRetype[1], QStringLiteral("MINE"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        // The old code was refused against the code changed to MOVED, and nothing was written.
        EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Incorrect Password")});
        EXPECT_TRUE(accessCodeMatches(storedHash(2), QStringLiteral("MOVED")));
        type(d->txtOrig[1], QStringLiteral("moved"));
        type(d->txtNew[1], QStringLiteral("MINE"));
        type(d->txtRetype[1], QStringLiteral("MINE"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        if (d->isVisible())
            d->reject();
    });
    // showPasswords shows the revision dialog driven by the handler above. Both answers appear in
    // order: the refusal, then the successful save of MINE.
    showPasswords();
    EXPECT_EQ(m_prompter.messages(), (QStringList{QStringLiteral("Incorrect Password"), QStringLiteral("Passwords Successfully Saved")}));
    EXPECT_TRUE(accessCodeMatches(storedHash(2), QStringLiteral("MINE")));
}

// OK is enabled only when one row has old, new and retype all filled. Row 0's old and new plus row
// 1's retype alone is not enough; filling row 0's retype enables OK, and clearing row 0's old
// disables it again.
TEST_F(AccessCodeDialogsTest, RevisionOkOnlyWithACompleteRow)
{
    readAccessCodes();
    // Built and shown without a modal loop, so the test drives it step by step and reads its state
    // between steps.
    AccessCodeRevision d;
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Access Code Revision"));
    EXPECT_FALSE(d.btnOK->isEnabled());
    type(d.txtOrig[0], QStringLiteral("47302"));
    type(d.txtNew[0], QStringLiteral("A"));
    type(d.txtRetype[1], QStringLiteral("B"));
    EXPECT_FALSE(d.btnOK->isEnabled());
    type(d.txtRetype[0], QStringLiteral("A"));
    EXPECT_TRUE(d.btnOK->isEnabled());
    d.txtOrig[0]->clear();
    EXPECT_FALSE(d.btnOK->isEnabled());
}

TEST_F(AccessCodeDialogsTest, RevisionRefusesBeforeSavingAnything)
{
    readAccessCodes();
    const QString before1 = storedHash(1), before2 = storedHash(2);
    const struct {
        const char *name;
        // Each list gives old, new and retype in that order; a shorter or empty list leaves the
        // remaining boxes blank.
        QStringList row0, row1;   // old, new, retype
        QString message;
        int emptiedRow;           // -1: none
    } cases[] = {
        {"wrong master, correct secondary", {"99999", "NEWM", "NEWM"}, {"47302", "NEWS", "NEWS"}, "Incorrect Password", 0},
        {"correct master, secondary retype differs", {"47302", "NEWM", "NEWM"}, {"47302", "NEWS", "NEWX"}, "New Password Don't Match", -1},
        {"blank new code", {"47302", "   ", "   "}, {}, "New Password Can't Be Blank", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_prompter.clear();
        AccessCodeRevision d;
        d.show();
        // Index 0 goes to the old box, 1 to the new box and 2 to the retype box. In the blank
        // case, row 1's list is empty, so nothing is typed there.
        for (int b = 0; b < c.row0.size(); ++b)
            type(b == 0 ? d.txtOrig[0] : b == 1 ? d.txtNew[0] : d.txtRetype[0], c.row0[b]);
        for (int b = 0; b < c.row1.size(); ++b)
            type(b == 0 ? d.txtOrig[1] : b == 1 ? d.txtNew[1] : d.txtRetype[1], c.row1[b]);
        QTest::mouseClick(d.btnOK, Qt::LeftButton);

        EXPECT_EQ(m_prompter.messages(), QStringList{c.message});
        // The message box carries the program's title.
        EXPECT_EQ(m_prompter.asked().first().title, QStringLiteral("Halvorsten Tamberlund - Dravick"));
        EXPECT_TRUE(d.isVisible());
        // Every refusal comes before any write, so both hashes are unchanged and the dialog stays
        // open.
        EXPECT_EQ(storedHash(1), before1);
        EXPECT_EQ(storedHash(2), before2);
        // In the wrong-master case, only the row whose old code failed is cleared; row 1 keeps its
        // typed old code.
        if (c.emptiedRow >= 0) {
            EXPECT_TRUE(d.txtOrig[0]->text().isEmpty());
            EXPECT_TRUE(d.txtNew[0]->text().isEmpty());
            EXPECT_TRUE(d.txtRetype[0]->text().isEmpty());
            EXPECT_TRUE(d.txtOrig[1]->text() == QLatin1String("47302")) << "the other row is kept";
        }
    }
}

// Row 0's old code matches after the leading blank is trimmed, and "blue9 " and "BLUE9" count as
// the same new code. Row 1 holds only an old code, so it is skipped and code 2 is unchanged.
// Return in the retype box submits the dialog.
TEST_F(AccessCodeDialogsTest, RevisionSavesTheCompleteRowsOnly)
{
    readAccessCodes();
    const QString before2 = storedHash(2);
    whenShown<AccessCodeRevision>([](AccessCodeRevision *d) {
        type(d->txtOrig[0], QStringLiteral(" 47302"));
        type(d->txtNew[0], QStringLiteral("blue9 "));
        type(d->txtRetype[0], QStringLiteral("BLUE9"));
        type(d->txtOrig[1], QStringLiteral("47302"));  // row 1 incomplete: passed over
        QTest::keyClick(d->txtRetype[0], Qt::Key_Return);
    });
    showPasswords();

    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Passwords Successfully Saved")});
    EXPECT_TRUE(accessCodeMatches(storedHash(1), QStringLiteral("BLUE9")));
    EXPECT_EQ(storedHash(2), before2);
}

TEST_F(AccessCodeDialogsTest, RevisionStartsFromTheCodesAsStoredNow)
{
    readAccessCodes();
    // Code 2 changes after readAccessCodes, so the dialog must check against the stored value, not
    // the one read earlier.
    ASSERT_TRUE(savePassword(2, QStringLiteral("ELSEWHERE")));   // another station changed it
    whenShown<AccessCodeRevision>([](AccessCodeRevision *d) {
        type(d->txtOrig[1], QStringLiteral("elsewhere"));
        type(d->txtNew[1], QStringLiteral("NEXT"));
        type(d->txtRetype[1], QStringLiteral("NEXT"));
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    showPasswords();
    EXPECT_EQ(m_prompter.messages(), QStringList{QStringLiteral("Passwords Successfully Saved")});
    EXPECT_TRUE(accessCodeMatches(storedHash(2), QStringLiteral("NEXT")));
}

TEST_F(AccessCodeDialogsTest, AFailedSaveIsNotReportedAsSuccess)
{
    readAccessCodes();
    const QString before = storedHash(1);
    {
        auto db = db::Database::open(dbPath());
        // The trigger makes every update on PWD abort with an error. The block closes this
        // connection before the dialog opens.
        db->exec(QStringLiteral("CREATE TRIGGER pwd_refused BEFORE UPDATE ON PWD BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    }
    AccessCodeRevision d;
    d.show();
    type(d.txtOrig[0], QStringLiteral("47302"));
    type(d.txtNew[0], QStringLiteral("NEW"));
    type(d.txtRetype[0], QStringLiteral("NEW"));
    QTest::mouseClick(d.btnOK, Qt::LeftButton);

    const QStringList msgs = m_prompter.messages();
    ASSERT_EQ(msgs.size(), 1);
    // The report is the fixed prefix followed by the error text, and the dialog stays open with
    // code 1 still 47302.
    EXPECT_TRUE(msgs[0].startsWith(QLatin1String("Error while saving password:  "))) << msgs[0].toStdString();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(storedHash(1), before);
    EXPECT_TRUE(accessCodeMatches(storedHash(1), QStringLiteral("47302")));
}

TEST_F(AccessCodeDialogsTest, RevisionCancelledSavesNothing)
{
    readAccessCodes();
    const QString before = storedHash(1);
    whenShown<AccessCodeRevision>([](AccessCodeRevision *d) {
        type(d->txtOrig[0], QStringLiteral("47302"));
        type(d->txtNew[0], QStringLiteral("NEW"));
        type(d->txtRetype[0], QStringLiteral("NEW"));
        // Escape from the retype box cancels even with a complete row: no message appears and
        // nothing is stored.
        QTest::keyClick(d->txtRetype[0], Qt::Key_Escape);
    });
    showPasswords();
    EXPECT_TRUE(m_prompter.messages().isEmpty());
    EXPECT_EQ(storedHash(1), before);
}

} // namespace
