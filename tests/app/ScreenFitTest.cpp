// The views a user found cut, hosted in the main window at its smallest size
// and at a large one: every text whole, every widget inside its panel.
#include "ProgramFixture.h"
#include "TextFit.h"

#include "RegisterViews.h"

#include "reports/productivity/PivotWidget.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace dk;

namespace {

class ScreenFit : public test::ProgramTest {
protected:
    static std::string list(const QStringList &cut) { return cut.join(QStringLiteral("\n")).toStdString(); }

    const QSize sizes[2] = {QSize(626, 480), QSize(1400, 900)};
};

TEST_F(ScreenFit, TheViewsShowEveryTextWholeAtTheSmallestAndALargeSize)
{
    const struct {
        const char *key;
        const char *open; // a button to click first ("" for none), then an option
        const char *option;
        bool everyColumnInView; // the grid shows all its columns without scrolling
    } views[] = {
        {"DRAVICKSINGLE", "", "", true},
        {"INTINV", "", "", true},
        {"ACTSINGLE", "", "", true},
        {"JOB", "", "", false},
        {"WIPDRAVICK", "btnSel0", "optDates1", false}, // the date range row open on a range
        {"SUMSHIFT", "", "", false},
        {"TIMECLOCK", "", "", false},
        {"EMPLPROD", "", "", false},
        {"DEPTPRODUCTION", "", "", false},
        {"PIVOT", "", "", false},
        {"TERMSTATUS", "", "", false},
    };
    for (const QSize size : sizes) {
        for (const auto &v : views) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(QLatin1String(v.key)).arg(size.width()).toStdString());
            viewkit::HostedView *view = host(QString::fromLatin1(v.key), size);
            ASSERT_TRUE(view);
            if (*v.open) {
                auto *b = view->findChild<QToolButton *>(QString::fromLatin1(v.open));
                ASSERT_TRUE(b);
                if (!b->isChecked())
                    QTest::mouseClick(b, Qt::LeftButton);
                QTest::mouseClick(view->findChild<QRadioButton *>(QString::fromLatin1(v.option)), Qt::LeftButton);
                settle();
            }
            EXPECT_EQ(list(test::cutTexts(view)), "");
            if (v.everyColumnInView) {
                auto *grid = view->findChild<QTableView *>(QStringLiteral("grdView"));
                ASSERT_TRUE(grid);
                EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
            }
            // The list bar keeps its width and its captions.
            EXPECT_EQ(list(test::cutTexts(w->listBar())), "");
        }
    }
}

TEST_F(ScreenFit, SummaryShiftKeepsItsColumnsTogetherOnAWideWindow)
{
    viewkit::HostedView *view = host(QStringLiteral("SUMSHIFT"), sizes[1]);
    ASSERT_TRUE(view);
    auto *grid = view->findChild<QTableView *>(QStringLiteral("grdView"));
    ASSERT_TRUE(grid);
    QHeaderView *h = grid->horizontalHeader();
    ASSERT_EQ(h->count(), 6);
    EXPECT_EQ(h->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Unattended"));
    // Unattended stands beside Attended at its own width, not at the far edge.
    EXPECT_EQ(h->sectionSize(5), h->sectionSize(4));
    EXPECT_LT(h->sectionViewportPosition(5) + h->sectionSize(5), grid->viewport()->width() / 2);
}

TEST_F(ScreenFit, ThePivotsFieldListsHoldTheirFieldsOnOneLineWhenThereIsRoomAndKeepTheirShapeAfterAFilter)
{
    viewkit::HostedView *view = host(QStringLiteral("PIVOT"), sizes[1]);
    ASSERT_TRUE(view);
    auto *pivot = view->findChild<productivity::PivotWidget *>();
    ASSERT_TRUE(pivot);
    auto shape = [&] {
        QStringList s;
        for (auto area : {productivity::PivotWidget::Area::Page, productivity::PivotWidget::Area::Columns,
                          productivity::PivotWidget::Area::Rows, productivity::PivotWidget::Area::Unused}) {
            QListWidget *l = pivot->areaList(area);
            for (int i = 0; i < l->count(); ++i) {
                const QRect r = l->visualItemRect(l->item(i));
                EXPECT_TRUE(l->viewport()->rect().contains(r)) << l->item(i)->text().toStdString();
                // One line: every field at the height of the first.
                EXPECT_EQ(r.top(), l->visualItemRect(l->item(0)).top()) << l->item(i)->text().toStdString();
            }
        }
        auto *data = view->findChild<QListWidget *>(QStringLiteral("lstData"));
        for (int i = 0; i < data->count(); ++i) {
            const QRect r = data->visualItemRect(data->item(i));
            EXPECT_TRUE(data->viewport()->rect().contains(r)) << data->item(i)->text().toStdString();
            s << QStringLiteral("%1@%2,%3").arg(data->item(i)->text()).arg(r.x()).arg(r.y());
        }
        return s;
    };
    const QStringList before = shape();
    ASSERT_EQ(before.size(), 4);
    pivot->hideMembers(QStringLiteral("Department"), {QStringLiteral("Press")});
    settle();
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(list(test::cutTexts(view)), "");
}

} // namespace
