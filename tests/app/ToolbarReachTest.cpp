// Every tool of every view stays within reach at the smallest window: shown
// in its band, or in the menu of the band's chevron; a tool chosen from that
// menu does what its button does.
#include "PdfText.h"
#include "ProgramFixture.h"

#include "database/ProgramState.h"
#include "platform/report/TemplateInstall.h"
#include "reports/shift/ShiftDayView.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/ViewRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace dk;

namespace {

class ToolbarReach : public test::ProgramTest {
protected:
    void prepareProgramFolder() override { putToolbarLayouts(); }

    static constexpr QSize kSmallest{626, 480};

    // The whole widget lies inside each of its parents up to its window.
    static bool wholeInWindow(const QWidget *w)
    {
        const QWidget *window = w->window();
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
            if (!QRect(p->mapTo(window, QPoint(0, 0)), p->size()).contains(r))
                return false;
            if (p == window)
                break;
        }
        return true;
    }

    // Something is drawn on the widget that stands out from the light band
    // behind it (the arrows of a chevron, say).
    static bool showsDarkMarks(QWidget *w)
    {
        const QImage image = w->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    return true;
        return false;
    }

    // The chevron of a band, when the band shows it whole, with its arrows.
    static QToolButton *shownChevron(QToolBar *bar)
    {
        auto *chevron = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"), Qt::FindDirectChildrenOnly);
        return chevron && chevron->isVisible() && wholeInWindow(chevron) && showsDarkMarks(chevron) ? chevron : nullptr;
    }

    // The bands in front: the view's own, and the main window's when the view fills it.
    QList<QToolBar *> bandsInFront() const
    {
        QList<QToolBar *> bands;
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            if (bar->isVisible())
                bands << bar;
        return bands;
    }

    static QAction *tool(QToolBar *bar, const char *name)
    {
        for (QAction *a : bar->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }

    // Opens the band's chevron with the mouse and clicks the tool in its menu.
    static void chooseFromChevron(QToolBar *bar, const QString &tool)
    {
        QToolButton *chevron = shownChevron(bar);
        ASSERT_TRUE(chevron) << tool.toStdString();
        bool chosen = false;
        QTimer::singleShot(50, bar, [&chosen, tool] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions()) {
                if (a->objectName() == tool) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    chosen = true;
                    return;
                }
            }
            menu->close();
        });
        QTest::mouseClick(chevron, Qt::LeftButton);
        settle();
        EXPECT_TRUE(chosen) << tool.toStdString() << " is not in the chevron's menu";
    }
};

TEST_F(ToolbarReach, EveryToolOfEveryViewIsShownOrInTheChevronsMenuAtTheSmallestWindow)
{
    QStringList lost;
    int reached = 0;
    int inMenus = 0;
    for (const viewkit::ViewEntry &entry : viewkit::ViewRegistry::instance().views()) {
        viewkit::HostedView *view = host(entry.key, kSmallest);
        ASSERT_TRUE(view) << entry.key.toStdString();
        for (QToolBar *bar : bandsInFront()) {
            QToolButton *chevron = shownChevron(bar);
            const QList<QAction *> inMenu = chevron && chevron->menu() ? chevron->menu()->actions() : QList<QAction *>();
            for (QAction *a : bar->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QWidget *button = bar->widgetForAction(a);
                if (button && button->isVisible() && wholeInWindow(button)) {
                    ++reached;
                } else if (inMenu.contains(a)) {
                    ++reached;
                    ++inMenus;
                } else {
                    lost << entry.key + QStringLiteral(": ") + a->text();
                }
            }
        }
    }
    EXPECT_EQ(lost.join(QStringLiteral("; ")).toStdString(), "");
    // The check looked at tools, some of them in a chevron's menu.
    EXPECT_GT(reached, 0);
    EXPECT_GT(inMenus, 0);
}

TEST_F(ToolbarReach, AToolChosenFromTheChevronsMenuDoesWhatItsButtonDoes)
{
    ASSERT_EQ(report::installReportTemplates(state().dataDir).message(), QString());

    // The shift report: Last walks to the latest day, as its button does.
    auto *shift = qobject_cast<shift::ShiftDayView *>(host(QStringLiteral("SHIFT"), kSmallest));
    ASSERT_TRUE(shift);
    QToolBar *shiftBand = shift->findChild<QToolBar *>();
    ASSERT_TRUE(shiftBand);
    QAction *first = tool(shiftBand, "FIRST");
    QAction *last = tool(shiftBand, "LAST");
    ASSERT_TRUE(first && last);
    ASSERT_FALSE(shiftBand->widgetForAction(last)->isVisible()) << "Last fits: the window no longer shows the fault";
    // A specific day, the latest one to walk to, then three days before it.
    const QDate latest(2024, 3, 10);
    shift->dayPicker()->setCurrentIndex(2);
    shift->dateBox()->setDate(latest);
    emit shift->dayPicker()->activated(2);
    shift->dateBox()->setDate(latest.addDays(-3));
    first->trigger();
    ASSERT_EQ(shift->shownDay(), latest.addDays(-3));
    chooseFromChevron(shiftBand, QStringLiteral("LAST"));
    EXPECT_EQ(shift->shownDay(), latest);

    // Order Entry: PDF saves the job ticket of the job shown.
    viewkit::HostedView *orders = host(QStringLiteral("ORDERS"), kSmallest);
    ASSERT_TRUE(orders);
    QToolBar *ordersBand = orders->findChild<QToolBar *>();
    ASSERT_TRUE(ordersBand);
    const QString pdf = path(QStringLiteral("ticket.pdf"));
    m_prompter.answerText(pdf);
    chooseFromChevron(ordersBand, QStringLiteral("PDF"));
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(test::pdfPages(pdf).join(QLatin1Char('\n')).contains(QStringLiteral("00001001")));
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

} // namespace
