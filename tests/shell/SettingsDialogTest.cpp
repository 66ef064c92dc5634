// The System Settings dialog, driven by keys and clicks.
#include "ShellFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "shell/Help.h"
#include "shell/SettingsDialog.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace dk;
using namespace dk::shell;
using dk::test::ShellTest;

namespace {

class SettingsDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        auto &st = shellState();
        st.alwaysMaximize = false;
        st.centered = true;
        st.saveSettings = true;
        st.refreshInterval = 5;
        state().materialMarkup = 30.0f;
        state().mode = 0;
    }
    QString setting(const QString &key) const { return m_settings->peek(key); }
};

// The dialog takes its opening values from the state in force, not from storage: mode 1 checks the
// mode box and enables the slider, and an interval of 1 is shown as the singular "minute" instead
// of "1 minutes".
TEST_F(SettingsDialogTest, OpensWithTheSettingsInForce)
{
    shellState().refreshInterval = 1;
    state().mode = 1;
    SettingsDialog dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("System Settings"));
    EXPECT_FALSE(dlg.chkMaximize->isChecked());
    EXPECT_TRUE(dlg.chkCenter->isChecked());
    EXPECT_TRUE(dlg.chkSave->isChecked());
    EXPECT_TRUE(dlg.chkMode->isChecked());
    EXPECT_TRUE(dlg.sldRefresh->isEnabled());
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("minute"));
    EXPECT_EQ(dlg.lblRefresh2->text(), QStringLiteral("Refresh every"));
    EXPECT_EQ(dlg.txtMarkup->text(), QStringLiteral("30"));
    // 11 is the help context the markup box carries, as read by helpContextOf.
    EXPECT_EQ(helpContextOf(dlg.txtMarkup), 11);
    // An empty stored value means the key was never written, so opening the dialog only reads.
    EXPECT_TRUE(setting(QStringLiteral("Dravick/Mode")).isEmpty()); // nothing stored by opening
}

// Mode 0 from SetUp leaves the mode box clear, so the slider starts disabled and its label shows
// the interval as "5 minutes" in a colour that changes once the box is checked; only the change of
// colour is checked, not which colour.
TEST_F(SettingsDialogTest, ModeBoxEnablesTheIntervalAndTheLabelFollowsTheSlider)
{
    SettingsDialog dlg;
    dlg.show();
    EXPECT_FALSE(dlg.sldRefresh->isEnabled());
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("5 minutes"));
    const QColor grey = dlg.lblRefresh->palette().color(QPalette::WindowText);
    // Clicking 5 pixels in at mid-height lands on the check indicator, so the click toggles the
    // box.
    QTest::mouseClick(dlg.chkMode, Qt::LeftButton, {}, QPoint(5, dlg.chkMode->height() / 2));
    EXPECT_TRUE(dlg.chkMode->isChecked());
    EXPECT_TRUE(dlg.sldRefresh->isEnabled());
    EXPECT_NE(dlg.lblRefresh->palette().color(QPalette::WindowText), grey);
    dlg.sldRefresh->setFocus();
    // Home and End move the slider to its two ends; the labels show them as 1 ("minute") and 60
    // ("60 minutes").
    QTest::keyClick(dlg.sldRefresh, Qt::Key_Home);
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("minute"));
    QTest::keyClick(dlg.sldRefresh, Qt::Key_End);
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("60 minutes"));
}

// The box filters each keystroke: digits and a first point pass, while a second point, letters and
// a minus sign are dropped, so typing "1.2.3" leaves "1.23".
TEST_F(SettingsDialogTest, MarkupBoxTakesDigitsAndOnePointAndTidiesWhenLeft)
{
    SettingsDialog dlg;
    dlg.show();
    // The dialog must be the active window before focus is moved, so that the box receives the
    // focus-out that tidies its text.
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    dlg.txtMarkup->setFocus();
    dlg.txtMarkup->clear();
    QTest::keyClicks(dlg.txtMarkup, QStringLiteral("1.2.3"));
    EXPECT_EQ(dlg.txtMarkup->text(), QStringLiteral("1.23"));
    QTest::keyClicks(dlg.txtMarkup, QStringLiteral("a-x"));
    EXPECT_EQ(dlg.txtMarkup->text(), QStringLiteral("1.23"));
    QTest::keyClick(dlg.txtMarkup, Qt::Key_Backspace);
    EXPECT_EQ(dlg.txtMarkup->text(), QStringLiteral("1.2"));

    // Each case types into an empty box and then moves focus to another widget. A trailing point
    // is dropped ("12." gives "12"), and leading and trailing zeros are dropped ("007.50" gives
    // "7.5"). A lone point or empty text is not a number, so the box falls back to the markup in
    // force, 30 from SetUp.
    struct Case { const char *typed; const char *after; };
    for (const Case &c : {Case{"12.", "12"}, Case{".", "30"}, Case{"", "30"}, Case{"007.50", "7.5"}}) {
        dlg.txtMarkup->setFocus();
        dlg.txtMarkup->clear();
        QTest::keyClicks(dlg.txtMarkup, QString::fromLatin1(c.typed));
        dlg.chkCenter->setFocus(); // leave the box
        EXPECT_EQ(dlg.txtMarkup->text(), QString::fromLatin1(c.after)) << c.typed;
    }
}

// Each change made here moves a value away from what SetUp set: maximise from false to true,
// centred from true to false, mode from 0 to 1, interval from 5 to 9 and markup from 30 to 42.5.
// Every assertion therefore shows a real write, with flags stored as "-1" for true and "0" for
// false.
TEST_F(SettingsDialogTest, CloseStoresEverySettingShown)
{
    SettingsDialog dlg;
    dlg.show();
    QTest::mouseClick(dlg.chkMaximize, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.chkCenter, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.chkMode, Qt::LeftButton, {}, QPoint(5, 5));
    dlg.sldRefresh->setValue(9);
    dlg.txtMarkup->setText(QStringLiteral("42.5"));
    // Clicking btnAction hides the dialog, then both the state and the stored keys are read back.
    QTest::mouseClick(dlg.btnAction, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    const auto &st = shellState();
    EXPECT_TRUE(st.alwaysMaximize);
    EXPECT_FALSE(st.centered);
    EXPECT_TRUE(st.saveSettings);
    EXPECT_EQ(state().mode, 1);
    EXPECT_EQ(st.refreshInterval, 9);
    EXPECT_FLOAT_EQ(state().materialMarkup, 42.5f);
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/AlwaysMaximize")), QStringLiteral("-1"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/Centered")), QStringLiteral("0"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/SaveSettings")), QStringLiteral("-1"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Mode")), QStringLiteral("1"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/RefreshInterval")), QStringLiteral("9"));
    EXPECT_EQ(setting(QStringLiteral("Dravick/Parameters/MatlMarkup")), QStringLiteral("42.5"));
}

// Each dialog lives in its own scope, so the first is destroyed before the second opens. Escape
// pressed inside the box, with only "." typed, hides the dialog and stores every value. Because
// "." does not convert, the markup stays at 30 and is written as "30".
TEST_F(SettingsDialogTest, EscapeStoresLikeCloseEvenWithAnUnfinishedMarkupWhileTheCloseBoxStoresNothing)
{
    {
        SettingsDialog dlg;
        dlg.show();
        dlg.activateWindow();
        QTest::mouseClick(dlg.chkSave, Qt::LeftButton, {}, QPoint(5, 5));
        dlg.txtMarkup->setFocus();
        dlg.txtMarkup->clear();
        QTest::keyClick(dlg.txtMarkup, Qt::Key_Period);
        QTest::keyClick(dlg.txtMarkup, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(shellState().saveSettings);
        EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/SaveSettings")), QStringLiteral("0"));
        EXPECT_FLOAT_EQ(state().materialMarkup, 30.0f); // "." keeps the stored markup
        EXPECT_EQ(setting(QStringLiteral("Dravick/Parameters/MatlMarkup")), QStringLiteral("30"));
    }
    // The Mode key is removed first, so that an empty value after the close box proves that the
    // second dialog wrote nothing and is not a value left by the first.
    m_settings->remove(QStringLiteral("Dravick/Mode"));
    {
        SettingsDialog dlg;
        dlg.show();
        QTest::mouseClick(dlg.chkMode, Qt::LeftButton, {}, QPoint(5, 5));
        // Closing the window through close() is the close-box path; it leaves mode at 0 and the
        // key unwritten.
        dlg.close(); // the window's close box
        EXPECT_EQ(state().mode, 0);
        EXPECT_TRUE(setting(QStringLiteral("Dravick/Mode")).isEmpty());
    }
}

// The process may write no file beyond `bytes` while this lives ("ulimit
// -f"), a write past it failing rather than ending the process.
class FileSizeLimit {
public:
    // The current file-size limit and SIGXFSZ handler are saved before either is changed, so the
    // destructor can put both back. Only the soft limit, rlim_cur, is lowered, and the hard limit
    // is kept so the old value can be restored. With a limit of 0, any write that would grow a
    // file fails, and set() reports whether setrlimit accepted the new limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_was);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = m_was;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Runs whether or not the constructor's setrlimit succeeded, restoring the limit and handler
    // read at construction.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_signal);
    }
    bool set() const { return m_set; }

private:
    // The limits in force before construction, restored on destruction.
    struct rlimit m_was {};
    // The SIGXFSZ handler that was in force before SIG_IGN replaced it.
    void (*m_signal)(int) = nullptr;
    // True only when setrlimit accepted the lowered limit.
    bool m_set = false;
};

// A settings file that cannot be written (the process may write no byte of
// a file): Close says so, with the cause and the file's name; the dialog
// stays open with what the user chose; nothing is kept, in the file or in
// the program; and the dialog opened again shows what the file holds.
TEST_F(SettingsDialogTest, CloseThatCannotWriteTheSettingsSaysWhyAndStaysOpenWithNothingKept)
{
    // The file is seeded with known values (maximise 0, mode 0, markup 30), so that its exact
    // bytes can be compared after the failed write and the reopened dialog has these values to
    // show.
    m_settings->put(QStringLiteral("Dravick/Screen/AlwaysMaximize"), QStringLiteral("0"));
    m_settings->put(QStringLiteral("Dravick/Mode"), QStringLiteral("0"));
    m_settings->put(QStringLiteral("Dravick/Parameters/MatlMarkup"), QStringLiteral("30"));
    const QString file = m_settings->fileName();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    bool driven = false;
    // The callback is handed the modal dialog that showModal below opens, picked out by the class
    // name given as the last argument. `driven` records that the callback ran at all.
    test::whenModal(
        [&](QWidget *w) {
            auto *dlg = static_cast<SettingsDialog *>(w);
            QTest::mouseClick(dlg->chkMaximize, Qt::LeftButton, {}, QPoint(5, dlg->chkMaximize->height() / 2));
            QTest::mouseClick(dlg->chkMode, Qt::LeftButton, {}, QPoint(5, dlg->chkMode->height() / 2));
            test::WidgetDriver::typeInto(dlg->txtMarkup, QStringLiteral("45"));
            {
                // The limit lives only for the Close click, so reading the file afterwards and
                // opening the second dialog are not affected by it.
                const FileSizeLimit nothing(0);
                ASSERT_TRUE(nothing.set());
                QTest::mouseClick(dlg->btnAction, Qt::LeftButton);
            }
            driven = true;
            // Only the start of the prompter's last message is checked. That start names the file
            // twice, once as the settings file and once in the cause.
            const QString told = m_prompter.lastMessage();
            EXPECT_TRUE(told.startsWith(QStringLiteral("The settings file %1 cannot be written: A file-size limit of this "
                                                       "process stopped a write to %1")
                                            .arg(file)))
                << told.toStdString();
            EXPECT_TRUE(dlg->isVisible()) << "the dialog closed on settings it did not keep";
            EXPECT_TRUE(dlg->chkMaximize->isChecked());
            EXPECT_TRUE(dlg->chkMode->isChecked());
            EXPECT_EQ(dlg->txtMarkup->text(), QStringLiteral("45"));
            QFile after(file);
            EXPECT_TRUE(after.open(QIODevice::ReadOnly));
            // Identical bytes show that the failed write left no partial file behind.
            EXPECT_EQ(after.readAll(), before);
            EXPECT_EQ(setting(QStringLiteral("Dravick/Screen/AlwaysMaximize")), QStringLiteral("0"));
            EXPECT_EQ(setting(QStringLiteral("Dravick/Parameters/MatlMarkup")), QStringLiteral("30"));
            EXPECT_FALSE(shellState().alwaysMaximize);
            EXPECT_EQ(state().mode, 0);
            EXPECT_FLOAT_EQ(state().materialMarkup, 30.0f);
            // The close box stores nothing, so closing here leaves the file as it was.
            dlg->close(); // the window's close box
        },
        "dk::shell::SettingsDialog");
    SettingsDialog::showModal();
    ASSERT_TRUE(driven);
    // Opened again, it shows what the file holds.
    test::whenModal(
        [&](QWidget *w) {
            auto *dlg = static_cast<SettingsDialog *>(w);
            // The reopened dialog shows the stored values, not the choices made before the failed
            // Close.
            EXPECT_FALSE(dlg->chkMaximize->isChecked());
            EXPECT_FALSE(dlg->chkMode->isChecked());
            EXPECT_EQ(dlg->txtMarkup->text(), QStringLiteral("30"));
            dlg->close();
        },
        "dk::shell::SettingsDialog");
    SettingsDialog::showModal();
}

} // namespace
