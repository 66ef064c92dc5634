// The views a user found cut, hosted in the main window at its smallest size
// and at a large one: every text whole, every widget inside its panel.
#include "ProgramFixture.h"
#include "TextFit.h"
#include "WidgetDriver.h"

#include "RegisterViews.h"

#include "reports/productivity/PivotWidget.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "viewkit/HostedView.h"
#include "viewkit/ViewRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <vector>

using namespace dk;

namespace {

class ScreenFit : public test::ProgramTest {
protected:
    void prepareProgramFolder() override { putToolbarLayouts(); }

    static std::string list(const QStringList &cut) { return cut.join(QStringLiteral("\n")).toStdString(); }

    const QSize sizes[2] = {QSize(626, 480), QSize(1400, 900)};
};

TEST_F(ScreenFit, EveryViewOfTheListBarShowsEveryTextWholeAtTheSmallestAndALargeSize)
{
    const struct {
        const char *key;
        const char *open; // a button to click, then an option, for a second look
        const char *option;
    } secondLooks[] = {
        {"WIPDRAVICK", "btnSel0", "optDates1"}, // the date range row open on a range
    };
    // The grid shows all its columns without scrolling.
    const QStringList everyColumnInView{QStringLiteral("DRAVICKSINGLE"), QStringLiteral("INTINV"), QStringLiteral("ACTSINGLE")};
    QStringList keys;
    for (int g = 0; g < w->listBar()->groupCount(); ++g)
        for (const QString &k : w->listBar()->itemKeys(g))
            if (viewkit::ViewRegistry::instance().view(k))
                keys << k;
    ASSERT_EQ(keys.size(), 22);
    for (const QSize size : sizes) {
        for (const QString &key : keys) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(key).arg(size.width()).toStdString());
            m_accessAnswers.push_back(true); // Order Entry and Data Files ask for the access code
            viewkit::HostedView *view = host(key, size);
            ASSERT_TRUE(view);
            EXPECT_EQ(list(test::cutTexts(view)), "");
            for (const auto &look : secondLooks) {
                if (key != QLatin1String(look.key))
                    continue;
                auto *b = view->findChild<QToolButton *>(QString::fromLatin1(look.open));
                ASSERT_TRUE(b);
                if (!b->isChecked())
                    QTest::mouseClick(b, Qt::LeftButton);
                QTest::mouseClick(view->findChild<QRadioButton *>(QString::fromLatin1(look.option)), Qt::LeftButton);
                settle();
                EXPECT_EQ(list(test::cutTexts(view)), "") << look.open;
            }
            if (everyColumnInView.contains(key)) {
                auto *grid = view->findChild<QTableView *>(QStringLiteral("grdView"));
                ASSERT_TRUE(grid);
                EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0);
            }
            // The list bar keeps its width and its captions.
            EXPECT_EQ(list(test::cutTexts(w->listBar())), "");
        }
    }
}

// Order Entry job by job through the sample shop, and with a job in edit:
// the CSR's name ("Jill Dawson"), the product's and the stock's whole.
TEST_F(ScreenFit, OrderEntryShowsEveryJobsNamesWhole)
{
    for (const QSize size : sizes) {
        m_accessAnswers.push_back(true);
        viewkit::HostedView *view = host(QStringLiteral("ORDERS"), size);
        ASSERT_TRUE(view);
        test::WidgetDriver::press(Qt::Key_Home);
        settle();
        EXPECT_EQ(test::WidgetDriver::label(view, QStringLiteral("lblCSR")), QStringLiteral("Jill Dawson"));
        for (int job = 1001; job <= 1012; ++job) {
            SCOPED_TRACE(QStringLiteral("job %1 at %2").arg(job).arg(size.width()).toStdString());
            ASSERT_EQ(test::WidgetDriver::label(view, QStringLiteral("lblJobNo")), QStringLiteral("0000%1").arg(job));
            EXPECT_EQ(list(test::cutTexts(view)), "");
            test::WidgetDriver::press(Qt::Key_PageDown);
            settle();
        }
        test::WidgetDriver::press(Qt::Key_F2);
        settle();
        EXPECT_EQ(list(test::cutTexts(view)), "") << "in edit";
        test::WidgetDriver::press(Qt::Key_Escape);
    }
    EXPECT_EQ(m_prompter.messages(), QStringList());
}

// The time card with its notes showing their longest messages, all at once:
// each in its room or on a second line, the card inside the window.
TEST_F(ScreenFit, TheTimeCardsNotesShowWhole)
{
    using test::WidgetDriver;
    const struct {
        std::vector<Qt::Key> before; // keys pressed, then the text typed, then the keys after
        const char *typed;
        std::vector<Qt::Key> after;
        const char *label;
        const char *note;
    } notes[] = {
        {{}, "02", {Qt::Key_Backspace, Qt::Key_Return}, "lblEmplName", "Employee 0 is not on file"},
        {{Qt::Key_Tab, Qt::Key_Tab}, "123456789", {Qt::Key_Return}, "lblJobDesc", "Job No is too long: it can have at most 8 characters."},
        {{Qt::Key_F4}, "020021", {Qt::Key_Return}, "lblOpn", "Dept/Opn is too long: it can have at most 5 characters."},
        {{Qt::Key_Tab}, "2500", {Qt::Key_Tab}, "lblTimeNote", "Start 25:00: hours run 00 to 23."},
        {{Qt::Key_F5}, "8888", {Qt::Key_Return}, "lblMatl", "Not on file: booked as NON-STOCK"},
    };
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        viewkit::HostedView *view = host(QStringLiteral("TIMECARD"), size);
        ASSERT_TRUE(view);
        for (const auto &n : notes) {
            SCOPED_TRACE(n.label);
            for (Qt::Key k : n.before)
                WidgetDriver::press(k);
            WidgetDriver::typeHere(QString::fromLatin1(n.typed));
            for (Qt::Key k : n.after)
                WidgetDriver::press(k);
            settle();
            EXPECT_EQ(WidgetDriver::label(view, QString::fromLatin1(n.label)).toStdString(), n.note);
            EXPECT_EQ(list(test::cutTexts(view)), "");
        }
        m_prompter.clear();
    }
}

// Data Files -> Jobs after a job that is not on file: the note says it
// whole (on a second line when it needs one), and the form stands where it
// stood whatever the note's length.
TEST_F(ScreenFit, TheJobLinesNoteShowsWholeAndTheFormStandsStill)
{
    using test::WidgetDriver;
    // Where each named box and label of the view stands, but the note's own.
    auto places = [](QWidget *view) {
        QStringList out;
        for (QWidget *c : view->findChildren<QWidget *>())
            if (c->isVisible() && !c->objectName().isEmpty() && c->objectName() != QLatin1String("lblNote") &&
                (qobject_cast<QLabel *>(c) || qobject_cast<QLineEdit *>(c) || qobject_cast<QComboBox *>(c)))
                out << QStringLiteral("%1@%2,%3").arg(c->objectName()).arg(c->mapTo(view, QPoint()).x()).arg(c->mapTo(view, QPoint()).y());
        return out.join(QLatin1Char(' ')).toStdString();
    };
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        m_accessAnswers.push_back(true);
        viewkit::HostedView *view = host(QStringLiteral("JOB"), size);
        ASSERT_TRUE(view);
        const QString shown = view->findChild<QComboBox *>(QStringLiteral("cboJob2"))->currentText();
        const std::string before = places(view);
        for (const char *typed : {"99999999", "12", "99999999"}) {
            SCOPED_TRACE(typed);
            WidgetDriver::typeHere(QString::fromLatin1(typed));
            WidgetDriver::press(Qt::Key_Return);
            settle();
            EXPECT_EQ(WidgetDriver::label(view, QStringLiteral("lblNote")).toStdString(),
                      QStringLiteral("Job %1 is not on file; still showing job %2")
                          .arg(QStringLiteral("%1").arg(QString::fromLatin1(typed), 8, QLatin1Char('0')), shown)
                          .toStdString());
            EXPECT_EQ(list(test::cutTexts(view)), "");
            EXPECT_EQ(places(view), before) << "the form moved";
        }
    }
    EXPECT_EQ(m_prompter.messages(), QStringList());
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
