// The System Settings dialog, driven by keys and clicks.
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "shell/Help.h"
#include "shell/SettingsDialog.h"
#include "shell/ShellState.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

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
    EXPECT_EQ(helpContextOf(dlg.txtMarkup), 11);
    EXPECT_TRUE(setting(QStringLiteral("Dravick/Mode")).isEmpty()); // nothing stored by opening
}

TEST_F(SettingsDialogTest, ModeBoxEnablesTheIntervalAndTheLabelFollowsTheSlider)
{
    SettingsDialog dlg;
    dlg.show();
    EXPECT_FALSE(dlg.sldRefresh->isEnabled());
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("5 minutes"));
    const QColor grey = dlg.lblRefresh->palette().color(QPalette::WindowText);
    QTest::mouseClick(dlg.chkMode, Qt::LeftButton, {}, QPoint(5, dlg.chkMode->height() / 2));
    EXPECT_TRUE(dlg.chkMode->isChecked());
    EXPECT_TRUE(dlg.sldRefresh->isEnabled());
    EXPECT_NE(dlg.lblRefresh->palette().color(QPalette::WindowText), grey);
    dlg.sldRefresh->setFocus();
    QTest::keyClick(dlg.sldRefresh, Qt::Key_Home);
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("minute"));
    QTest::keyClick(dlg.sldRefresh, Qt::Key_End);
    EXPECT_EQ(dlg.lblRefresh->text(), QStringLiteral("60 minutes"));
}

TEST_F(SettingsDialogTest, MarkupBoxTakesDigitsAndOnePointAndTidiesWhenLeft)
{
    SettingsDialog dlg;
    dlg.show();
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

    struct Case { const char *typed; const char *after; };
    for (const Case &c : {Case{"12.", "12"}, Case{".", "30"}, Case{"", "30"}, Case{"007.50", "7.5"}}) {
        dlg.txtMarkup->setFocus();
        dlg.txtMarkup->clear();
        QTest::keyClicks(dlg.txtMarkup, QString::fromLatin1(c.typed));
        dlg.chkCenter->setFocus(); // leave the box
        EXPECT_EQ(dlg.txtMarkup->text(), QString::fromLatin1(c.after)) << c.typed;
    }
}

TEST_F(SettingsDialogTest, CloseStoresEverySettingShown)
{
    SettingsDialog dlg;
    dlg.show();
    QTest::mouseClick(dlg.chkMaximize, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.chkCenter, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(dlg.chkMode, Qt::LeftButton, {}, QPoint(5, 5));
    dlg.sldRefresh->setValue(9);
    dlg.txtMarkup->setText(QStringLiteral("42.5"));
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
    m_settings->remove(QStringLiteral("Dravick/Mode"));
    {
        SettingsDialog dlg;
        dlg.show();
        QTest::mouseClick(dlg.chkMode, Qt::LeftButton, {}, QPoint(5, 5));
        dlg.close(); // the window's close box
        EXPECT_EQ(state().mode, 0);
        EXPECT_TRUE(setting(QStringLiteral("Dravick/Mode")).isEmpty());
    }
}

} // namespace
