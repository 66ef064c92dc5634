// The windows the program opens of its own stand wholly on the screen of the
// window that asked for them: the help window beside what asked for it,
// never over it where the screen leaves room to read it beside, and a
// dialog wide enough to show its title whole. They run on three screens, a
// large one (1280x1024), one of the smallest size the program is made for
// (626x480) and a common small one (1024x768), as their own test run sets
// them up (help_tests.Screens); elsewhere they are skipped.
#include "HelpFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "platform/prompter/QtPrompter.h"
#include "shell/AccessCodes.h"
#include "shell/HelpWindow.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

using namespace dk;
using test::WidgetDriver;

namespace {

std::string rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

class OnTheScreen : public test::HelpBookTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::screens().size() < 3)
            GTEST_SKIP() << "runs on the screens of its own test run (help_tests.Screens)";
        HelpBookTest::SetUp();
        if (HasFatalFailure())
            return;
        for (QScreen *screen : QGuiApplication::screens())
            (screen->name() == QLatin1String("large") ? large : screen->name() == QLatin1String("small") ? small : medium) = screen;
        ASSERT_TRUE(large && small && medium);
        ASSERT_EQ(large->availableGeometry().size(), QSize(1280, 1024));
        ASSERT_EQ(small->availableGeometry().size(), QSize(626, 480));
        ASSERT_EQ(medium->availableGeometry().size(), QSize(1024, 768));
    }
    // The main window at its smallest size, its frame's top-left at the
    // point, the active window.
    void placeMainWindow(QPoint at)
    {
        w->resize(626, 480);
        w->move(at);
        QApplication::setActiveWindow(w);
        settle();
        ASSERT_EQ(w->frameGeometry().topLeft(), at);
    }
    // F1 where the keys are: the help window that opens, its place noted.
    QRect helpOpened()
    {
        WidgetDriver::press(Qt::Key_F1);
        settle();
        shell::HelpWindow *h = shell::HelpWindow::current();
        EXPECT_TRUE(h && h->isVisible());
        if (!h)
            return {};
        const QRect placed = h->frameGeometry();
        h->close();
        settle();
        return placed;
    }

    // The width a window needs to show its title whole: the title as a
    // window manager draws it, in bold, beside the window's icon and its
    // three buttons, each a square as high as a line of it; at most the
    // screen's width.
    static int wholeTitle(const QString &title, const QScreen *screen)
    {
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics fm(bold);
        return qMin(fm.horizontalAdvance(title) + 4 * fm.height(), screen->availableGeometry().width());
    }

    QScreen *large = nullptr;
    QScreen *small = nullptr;
    QScreen *medium = nullptr;
};

TEST_F(OnTheScreen, TheHelpWindowOpensWhollyOnTheScreenBesideWhatAskedForIt)
{
    const struct {
        const char *name;
        bool onSmall;
        QPoint at;       // the main window's place on its screen
        bool inSettings; // asked for in the System Settings dialog (modal, centred on the screen)
        bool room;       // the screen has room beside what asked
    } cases[] = {
        {"the main window at the top left of the large screen", false, {0, 0}, false, true},
        {"the main window low on the large screen", false, {400, 419}, false, true},
        {"System Settings over the main window", false, {0, 0}, true, true},
        {"the main window filling the small screen", true, {0, 0}, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QScreen *screen = c.onSmall ? small : large;
        placeMainWindow(screen->geometry().topLeft() + c.at);
        QRect asker = w->frameGeometry();
        QRect placed;
        if (c.inSettings) {
            test::whenModal(
                [&](QWidget *dlg) {
                    asker = dlg->frameGeometry();
                    placed = helpOpened();
                    static_cast<QDialog *>(dlg)->reject();
                },
                "dk::shell::SettingsDialog");
            clickListItem(w, QStringLiteral("SETTINGS"));
            reactivate();
        } else {
            placed = helpOpened();
        }
        ASSERT_TRUE(placed.isValid());
        EXPECT_TRUE(screen->availableGeometry().contains(placed))
            << "the help at " << rectText(placed) << " on the screen " << rectText(screen->availableGeometry());
        if (c.room) {
            EXPECT_FALSE(placed.intersects(asker)) << "the help at " << rectText(placed) << " over " << rectText(asker);
        }
    }
}

// On a 1024x768 screen the main window stands in the middle, and the
// access-code box a protected group asks with in the middle of it: each
// leaves less room on every side of it than the help window is made to be
// read at. F1 in it opens the help beside it all the same, made smaller,
// never over it.
TEST_F(OnTheScreen, TheHelpWindowNeverCoversWhatAskedForItWhereTheScreenLeavesRoomBesideIt)
{
    const QRect screen = medium->availableGeometry();
    for (const bool inAccessCodeBox : {false, true}) {
        SCOPED_TRACE(inAccessCodeBox ? "the access-code box" : "the main window");
        placeMainWindow(screen.topLeft() + QPoint((screen.width() - 626) / 2, (screen.height() - 480) / 2));
        QRect asker = w->frameGeometry(), placed;
        if (inAccessCodeBox) {
            shell::installAccessCodes();
            test::whenModal(
                [&](QWidget *dlg) {
                    asker = dlg->frameGeometry();
                    placed = helpOpened();
                    static_cast<QDialog *>(dlg)->reject();
                },
                "dk::shell::AccessCodePrompt", w);
            // The group's caption clicked, from another group.
            test::clickOrderEntryCaption(w);
            reactivate();
        } else {
            placed = helpOpened();
        }
        ASSERT_TRUE(placed.isValid()) << "no help came up";
        EXPECT_TRUE(screen.contains(placed)) << "the help at " << rectText(placed) << " on the screen " << rectText(screen);
        EXPECT_FALSE(placed.intersects(asker)) << "the help at " << rectText(placed) << " over " << rectText(asker);
    }
}

// The print-scope box Shift Reports asks with before its report, on each
// screen: its title "Print Report Employee Scope" shows whole.
TEST_F(OnTheScreen, ThePrintScopeBoxIsWideEnoughToShowItsTitleWhole)
{
    for (QScreen *screen : {large, small, medium}) {
        SCOPED_TRACE(screen->name().toStdString());
        placeMainWindow(screen->geometry().topLeft());
        viewkit::HostedView *shift = choose(QStringLiteral("SHIFT"));
        ASSERT_TRUE(shift);
        QString title;
        QRect box;
        test::whenModal(
            [&](QWidget *dlg) {
                title = dlg->windowTitle();
                box = dlg->frameGeometry();
                test::WidgetDriver::press(Qt::Key_Escape);
            },
            "dk::viewkit::PrintScopeDialog");
        clickTool(shift, QStringLiteral("RUN"));
        settle();
        reactivate();
        ASSERT_EQ(title.toStdString(), "Print Report Employee Scope");
        EXPECT_GE(box.width(), wholeTitle(title, screen)) << "the box " << rectText(box);
        EXPECT_LE(box.width(), screen->availableGeometry().width()) << rectText(box);
    }
}

TEST_F(OnTheScreen, AMessageBoxIsWideEnoughToShowItsTitleWhole)
{
    QtPrompter dialogs;
    installPrompter(&dialogs);
    // The title as a window manager draws it, in bold, beside the window's
    // icon and its three buttons, each a square as high as a line of it.
    QFont bold = QApplication::font("QMdiSubWindowTitleBar");
    bold.setBold(true);
    const QFontMetrics fm(bold);
    for (QScreen *screen : {large, small}) {
        SCOPED_TRACE(screen->name().toStdString());
        placeMainWindow(screen->geometry().topLeft());
        viewkit::HostedView *card = choose(QStringLiteral("TIMECARD"));
        ASSERT_TRUE(card);
        // A short refusal: paper booked with the job box emptied.
        WidgetDriver::clickInto(card->findChild<QWidget *>(QStringLiteral("cboJob2")));
        WidgetDriver::typeOver(QString());
        WidgetDriver::press(Qt::Key_F5);
        WidgetDriver::typeHere(QStringLiteral("0101"));
        WidgetDriver::press(Qt::Key_Return);
        QString title, text;
        QRect box;
        test::whenModal(
            [&](QWidget *dlg) {
                auto *m = static_cast<QMessageBox *>(dlg);
                title = m->windowTitle();
                text = m->text();
                box = m->frameGeometry();
                m->accept();
            },
            "QMessageBox");
        WidgetDriver::press(Qt::Key_Return);
        reactivate();
        ASSERT_EQ(text.toStdString(), "Choose the job first.");
        ASSERT_EQ(title.toStdString(), "Halvorsten Tamberlund - Dravick");
        const int whole = fm.horizontalAdvance(title) + 4 * fm.height();
        EXPECT_GE(box.width(), qMin(whole, screen->availableGeometry().width()))
            << "the box " << rectText(box) << ", its title " << fm.horizontalAdvance(title) << " wide";
        EXPECT_LE(box.width(), screen->availableGeometry().width()) << rectText(box);
    }
    installPrompter(&m_prompter);
}

} // namespace
