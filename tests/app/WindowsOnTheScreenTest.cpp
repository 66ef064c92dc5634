// The windows the program opens of its own stand wholly on the screen of the
// window that asked for them: the help window beside what asked for it
// where the screen has room, never over it then, and a message box wide
// enough to show its title whole. They run on two screens, a large one
// (1280x1024) and one of the smallest size the program is made for
// (626x480), as their own test run sets them up (help_tests.TwoScreens);
// elsewhere they are skipped.
#include "HelpFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "platform/prompter/QtPrompter.h"
#include "shell/HelpWindow.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>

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
        if (QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "runs on the two screens of its own test run (TwoScreens)";
        HelpBookTest::SetUp();
        if (HasFatalFailure())
            return;
        large = QGuiApplication::screens().at(0);
        small = QGuiApplication::screens().at(1);
        ASSERT_EQ(large->availableGeometry().size(), QSize(1280, 1024));
        ASSERT_EQ(small->availableGeometry().size(), QSize(626, 480));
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

    QScreen *large = nullptr;
    QScreen *small = nullptr;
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
