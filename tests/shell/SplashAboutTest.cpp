// The splash and the About box.
#include "ShellFixture.h"

#include "database/ProgramState.h"
#include "shell/AboutBox.h"
#include "shell/Help.h"
#include "shell/ShellState.h"
#include "shell/Splash.h"
#include "shell/Version.h"
#include "viewkit/Pictures.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using namespace dk;
using namespace dk::shell;
using dk::test::ShellTest;

namespace {

using SplashAboutTest = ShellTest;

TEST(VersionText, MinorAndRevisionArePadded)
{
    // The minor number is padded to two digits and the revision to four: 5 becomes "05" and 3
    // becomes "0003".
    EXPECT_EQ(versionText(1, 50, 249), QStringLiteral("Version 1.50.0249"));
    EXPECT_EQ(versionText(1, 5, 3), QStringLiteral("Version 1.05.0003"));
    EXPECT_TRUE(programVersionText().startsWith(QStringLiteral("Version ")));
}

TEST_F(SplashAboutTest, SplashShowsTheVersionAndIsMadeAfreshEachTime)
{
    ASSERT_TRUE(showSplash(true)); // no resource bundle: silent
    Splash *first = currentSplash();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(first->versionLabel()->text(), programVersionText());
    // isVisibleTo judges against the splash itself, so the status line and bar are hidden within
    // it whether or not the splash window is shown.
    EXPECT_FALSE(first->statusLabel()->isVisibleTo(first));
    EXPECT_FALSE(first->progressBar()->isVisibleTo(first));
    EXPECT_TRUE(m_launcher.calls().isEmpty());

    // Removing the splash leaves none current, and the next show makes a new one.
    removeSplash();
    EXPECT_EQ(currentSplash(), nullptr);
    ASSERT_TRUE(showSplash(false));
    EXPECT_NE(currentSplash(), nullptr);
    removeSplash();
}

// The splash goes a few seconds after the start, whatever the user is at
// then: a dialog the user is typing in keeps the keys as it goes.
TEST_F(SplashAboutTest, TheSplashGoingLeavesTheKeysWhereTheUserIsTyping)
{
    ASSERT_TRUE(showSplash(false));
    QDialog dialog;
    auto *box = new QLineEdit(&dialog);
    dialog.show();
    // The dialog is made active and the box focused, with events processed so focus has settled
    // before the splash goes.
    QApplication::setActiveWindow(&dialog);
    box->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);

    removeSplash();
    // Processing events lets any activation change caused by the splash closing arrive before the
    // checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(SplashAboutTest, TheStatusLineAndProgressBarLieClearOfThePicturesTextsAndOfEachOther)
{
    ASSERT_TRUE(showSplash(false));
    Splash *s = currentSplash();
    ASSERT_TRUE(s);
    const QRect status = s->statusLabel()->geometry();
    const QRect progress = s->progressBar()->geometry();
    const QRect copyright = s->findChild<QLabel *>(QStringLiteral("lblCopyright"))->geometry();
    EXPECT_LT(status.bottom(), progress.top());
    EXPECT_LT(progress.bottom(), copyright.top());
    // Under the status line and the bar the picture shows no text: the
    // picture's texts are drawn in near-white on its dark ground.
    const QImage picture = viewkit::pictures::splash().toImage();
    // The widgets' geometry is used as picture coordinates, so the picture is taken to fill the
    // splash from its origin. Only the first 220 pixels of each row are scanned.
    for (const QRect &r : {status, progress}) {
        int bright = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x < r.left() + 220; ++x) {
                const QColor c = picture.pixelColor(x, y);
                // A pixel counts as text when all three channels are above 170.
                bright += c.red() > 170 && c.green() > 170 && c.blue() > 170;
            }
        // A failure reports the widget's y, to tell which of the two it was.
        EXPECT_EQ(bright, 0) << r.y();
    }
}

TEST_F(SplashAboutTest, AboutBoxShowsTheCompanyAndStartsTheSystemInformationProgram)
{
    state().company = QStringLiteral("Ridgeway Press");
    // Putting the error log in the test folder lets the test read it back.
    state().errorLog = path(QStringLiteral("dkerror.txt"));
    {
        AboutBox *box = AboutBox::open(nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("A B O U T  T A M B E R L U N D  D R A V I C K"));
        EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("lblCompany"))->text(), QStringLiteral("Ridgeway Press"));
        EXPECT_EQ(box->findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), programVersionText());
        // m_sysInfo is still empty at this point, so there is no program to start.
        EXPECT_FALSE(box->sysInfoButton()->isEnabled()); // no system information program
        EXPECT_EQ(helpContextOf(box->okButton()), 12);
        // Escape closes the box, and flushing the deferred deletes lets current() read null.
        QTest::keyClick(box, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(AboutBox::current(), nullptr);
    }
    // Set after SetUp; the shell's lambda reads it on each call, so the next box sees it.
    m_sysInfo = QStringLiteral("/usr/bin/hardinfo");
    AboutBox *box = AboutBox::open(nullptr);
    ASSERT_TRUE(box->sysInfoButton()->isEnabled());
    QTest::mouseClick(box->sysInfoButton(), Qt::LeftButton);
    // The click goes through the test's launcher, which records exactly one call.
    ASSERT_EQ(m_launcher.calls().size(), 1);
    EXPECT_EQ(m_launcher.calls().first().program, QStringLiteral("/usr/bin/hardinfo"));

    // With the program marked missing, a click writes an error tagged frmAbout.StartSysInfo to the
    // log and shows no prompt.
    m_launcher.setMissing(QStringLiteral("/usr/bin/hardinfo"));
    QTest::mouseClick(box->sysInfoButton(), Qt::LeftButton);
    QFile log(state().errorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains(QStringLiteral("(frmAbout.StartSysInfo)")));
    EXPECT_TRUE(m_prompter.asked().isEmpty());
    // OK closes the box just as Escape did.
    QTest::mouseClick(box->okButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(AboutBox::current(), nullptr);
}

} // namespace
