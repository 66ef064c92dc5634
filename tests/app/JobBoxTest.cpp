// The job box of the job views and the figures under it belong to one job,
// whatever puts the job into the box. A job found by its client, or chosen
// in the box's list, after a key was typed without Enter is the job shown:
// the key is dropped, the header, the lines and the totals follow, and Post
// and Print act on that job. A refresh keeps both the job shown and what is
// being typed. A number typed or pasted and left without Enter is settled as
// Enter settles it before the view acts on the job.
#include "ProgramFixture.h"
#include "WhenModal.h"
#include "WidgetDriver.h"

#include "database/ProgramState.h"
#include "platform/db/Database.h"
#include "shell/MainWindow.h"
#include "viewkit/ClientLookupDialog.h"
#include "viewkit/HostedView.h"
#include "viewkit/PrintScope.h"
#include "viewkit/ReportView.h"
#include "viewkit/ToolbarLayout.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <functional>

using namespace dk;
using test::WidgetDriver;

namespace {

class JobBox : public test::ProgramAtDefaultSize {
protected:
    void TearDown() override
    {
        viewkit::installPrintScopeAsker(nullptr);
        ProgramAtDefaultSize::TearDown();
    }

    // A print asks which job it is for: the job it names goes into job, and
    // the print is cancelled.
    static void askedAboutInto(QString &job)
    {
        viewkit::installPrintScopeAsker([&job](const QString &, const QString &, const QString &, const QString &named, const QString &) {
            job = named;
            return int(viewkit::ScopeCancelled);
        });
    }

    // What the view shows of its job: every label and every cell of its grids.
    static QStringList shown(QWidget *view)
    {
        QStringList out;
        for (const QLabel *l : view->findChildren<QLabel *>())
            if (l->isVisible() && !l->text().isEmpty())
                out << l->objectName() + QLatin1Char('=') + l->text();
        for (const QTableView *grid : view->findChildren<QTableView *>()) {
            const QAbstractItemModel *m = grid->model();
            for (int r = 0; m && r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    out << m->index(r, c).data().toString();
        }
        return out;
    }

    // The job view of the key, chosen in the list bar, and its job box,
    // which has the focus (null, and a failure, when it has not).
    QComboBox *openJobView(const char *key, viewkit::HostedView *&view)
    {
        view = choose(QString::fromLatin1(key));
        auto *box = view ? view->findChild<QComboBox *>(QStringLiteral("cboJob2")) : nullptr;
        EXPECT_TRUE(box && QApplication::focusWidget() == box) << "no job box with the focus in " << key;
        return box && QApplication::focusWidget() == box ? box : nullptr;
    }

    // Runs check in each job view, chosen in the list bar, with its job box
    // (which has the focus) and what the view shows for job 00001002
    // (Blue Oak Dental's), chosen by typing its number and Enter.
    void inEachJobView(const std::function<void(viewkit::HostedView *, QComboBox *, const QStringList &of1002)> &check)
    {
        for (const char *key : {"DRAVICKSINGLE", "INTINV", "ACTSINGLE", "JOBSTATUS"}) {
            SCOPED_TRACE(key);
            viewkit::HostedView *view = nullptr;
            QComboBox *box = openJobView(key, view);
            if (!box)
                continue;
            const QStringList of1002 = showTyped(view, QStringLiteral("1002"));
            EXPECT_TRUE(of1002.contains(QStringLiteral("lblClient=Blue Oak Dental"))) << of1002.join(' ').toStdString();
            check(view, box, of1002);
        }
    }

    // The box shows the job, the view the figures it shows for it, and
    // nothing was said.
    void expectShown(QComboBox *box, QWidget *view, const char *job, const QStringList &figures)
    {
        EXPECT_EQ(box->currentText().toStdString(), job);
        EXPECT_EQ(shown(view).join('|').toStdString(), figures.join('|').toStdString());
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
        m_prompter.clear();
    }

    // The job typed over what the box that has the focus holds, then Enter;
    // what the view shows of it.
    static QStringList showTyped(QWidget *view, const QString &number)
    {
        WidgetDriver::typeOver(number, true);
        settle();
        return shown(view);
    }

    // The clipboard's text pasted into the box with the mouse: the context
    // menu a right click in the middle of the box asks for, given to the
    // widget under the pointer there (QTest's clicks go to the widget and
    // never ask for it), then Paste clicked in the menu that pops up.
    void pasteWithMenu(QComboBox *box)
    {
        const QPoint middle = box->rect().center();
        QWidget *under = box->childAt(middle);
        if (!under)
            under = box;
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, under->mapFrom(box, middle), box->mapToGlobal(middle));
        QApplication::sendEvent(under, &rightClick);
        settle();
        QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << "no menu popped up";
        // Paste is the item that names its key, Ctrl+V.
        const QString pasteKey = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        QAction *paste = nullptr;
        for (QAction *a : menu->actions())
            if (a->text().endsWith(pasteKey))
                paste = a;
        ASSERT_TRUE(paste && paste->isEnabled()) << "no Paste to click in the menu";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(paste).center());
        settle();
        ASSERT_FALSE(menu && menu->isVisible()) << "the menu stayed open";
        // The menu was a window of its own.
        reactivate();
    }

    // Ctrl+F where the focus is, or a click on the Client tool, and the
    // Client Lookup answered as a user answers it: the client's name typed,
    // then Enter for its first job.
    void findByClient(QWidget *view, const QString &client, bool byKey = true)
    {
        test::whenModal(
            [client](QWidget *) {
                WidgetDriver::typeHere(client);
                WidgetDriver::press(Qt::Key_Return);
            },
            "dk::viewkit::ClientLookupDialog", view);
        if (byKey)
            WidgetDriver::press(Qt::Key_F, Qt::ControlModifier);
        else
            clickTool(view, QStringLiteral("CLIENT"));
        reactivate();
    }
};

TEST_F(JobBox, AJobFoundByItsClientAfterAKeyTypedIsTheJobShownPostedAndPrinted)
{
    QString scopeJob;
    askedAboutInto(scopeJob);
    for (const char *key : {"DRAVICKSINGLE", "INTINV", "ACTSINGLE", "JOBSTATUS"}) {
        SCOPED_TRACE(key);
        viewkit::HostedView *view = nullptr;
        QComboBox *box = openJobView(key, view);
        ASSERT_TRUE(box);

        // What the view shows for job 00001002 (Blue Oak Dental's), chosen by Enter.
        WidgetDriver::typeHere(QStringLiteral("1002"));
        WidgetDriver::press(Qt::Key_Return);
        settle();
        const QStringList of1002 = shown(view);
        ASSERT_TRUE(of1002.contains(QStringLiteral("lblClient=Blue Oak Dental"))) << of1002.join(' ').toStdString();
        WidgetDriver::typeHere(QStringLiteral("1001"));
        WidgetDriver::press(Qt::Key_Return);
        settle();
        ASSERT_NE(shown(view), of1002);

        // One key typed, no Enter, then the job found by its client, by
        // Ctrl+F or by the Client tool.
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(byKey ? "Ctrl+F" : "the Client tool");
            WidgetDriver::typeHere(QStringLiteral("1001"));
            WidgetDriver::press(Qt::Key_Return);
            settle();
            WidgetDriver::typeHere(QStringLiteral("7"));
            findByClient(view, QStringLiteral("Blue Oak"), byKey);
            expectShown(box, view, "00001002", of1002);
        }

        // A refresh that comes while a key is pending leaves the key in the
        // box; the figures stay on the job shown.
        WidgetDriver::typeHere(QStringLiteral("9"));
        view->refreshOpenView();
        settle();
        EXPECT_EQ(box->currentText().toStdString(), "9");
        EXPECT_EQ(shown(view).join('|').toStdString(), of1002.join('|').toStdString());

        if (QLatin1String(key) == QLatin1String("JOBSTATUS"))
            continue; // its print is the location report of all jobs
        WidgetDriver::typeHere(QStringLiteral("7"));
        findByClient(view, QStringLiteral("Blue Oak"));
        scopeJob.clear();
        WidgetDriver::press(Qt::Key_F5);
        settle();
        EXPECT_EQ(scopeJob.toStdString(), "00001002") << "the job Print asks about";
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
    }

    // Integrated Invoices posts the job it shows.
    viewkit::HostedView *invoices = choose(QStringLiteral("INTINV"));
    ASSERT_TRUE(invoices);
    WidgetDriver::typeHere(QStringLiteral("7"));
    findByClient(invoices, QStringLiteral("Blue Oak"));
    auto *report = qobject_cast<viewkit::ReportView *>(invoices);
    ASSERT_TRUE(report);
    m_prompter.clear();
    m_prompter.answer(Prompter::Answer::Yes); // the sample shop's job 00001002 is closed: posted again
    report->toolBar()->click(QStringLiteral("POST"));
    settle();
    EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "Job already posted.  Post again?|Job successfully posted.");
    auto posted = db::Database::open(state().dataDir + QStringLiteral("PostedJobs.mdb"));
    EXPECT_EQ(posted->scalar(QStringLiteral("SELECT COUNT(DISTINCT JOB) FROM POSTED")).toInt(), 1);
    EXPECT_EQ(posted->scalar(QStringLiteral("SELECT JOB FROM POSTED")).toString().toStdString(), "00001002");
}

// A job chosen in the box's own list, clicked or reached with the arrow
// keys, is the job shown whatever key was typed before it: the header, the
// lines and the totals are those of the job chosen.
TEST_F(JobBox, AJobChosenInTheListAfterAKeyIsTheJobShown)
{
    waitForTheSplashToGo();
    enum class Way { Click, Down, Up };
    const struct {
        const char *name;
        const char *from; // the job shown before
        Way way;
    } choices[] = {
        {"clicked in the list", "1001", Way::Click},
        {"the Down key", "1001", Way::Down},
        {"the Up key", "1003", Way::Up},
    };
    inEachJobView([&](viewkit::HostedView *view, QComboBox *box, const QStringList &of1002) {
        for (const auto &c : choices) {
            for (const Qt::Key typed : {Qt::Key_7, Qt::Key_Escape}) {
                SCOPED_TRACE(std::string(c.name) + (typed == Qt::Key_7 ? " after a digit" : " after Esc"));
                ASSERT_NE(showTyped(view, QString::fromLatin1(c.from)), of1002);
                WidgetDriver::press(typed);
                switch (c.way) {
                case Way::Click: WidgetDriver::pickInList(box, QStringLiteral("00001002")); break;
                case Way::Down: WidgetDriver::press(Qt::Key_Down); break;
                case Way::Up: WidgetDriver::press(Qt::Key_Up); break;
                }
                settle();
                expectShown(box, view, "00001002", of1002);
            }
        }
    });
}

// The refresh the program runs every few minutes and after saves, coming
// while a job number is being typed: the text, the cursor and the selection
// stay as they are, the figures stay on the job shown, and the keys typed
// after it go on with the number.
TEST_F(JobBox, ARefreshLeavesTheNumberBeingTypedAsItIs)
{
    waitForTheSplashToGo();
    const struct {
        const char *name;
        const char *before; // typed before the refresh
        Qt::Key move;       // then pressed (Key_unknown: nothing)
        Qt::KeyboardModifiers mods;
        const char *after; // typed after the refresh, then Enter
    } cases[] = {
        {"the cursor at the end", "10", Qt::Key_unknown, {}, "02"},
        {"the cursor inside", "12", Qt::Key_Left, {}, "00"},
        {"the text selected", "10", Qt::Key_Home, Qt::ShiftModifier, "1002"},
    };
    inEachJobView([&](viewkit::HostedView *view, QComboBox *box, const QStringList &of1002) {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const QStringList of1001 = showTyped(view, QStringLiteral("1001"));
            ASSERT_NE(of1001, of1002);
            WidgetDriver::typeHere(QString::fromLatin1(c.before));
            if (c.move != Qt::Key_unknown)
                WidgetDriver::press(c.move, c.mods);
            w->refreshOpenViews();
            settle();
            EXPECT_EQ(box->currentText().toStdString(), c.before);
            EXPECT_EQ(shown(view).join('|').toStdString(), of1001.join('|').toStdString());

            WidgetDriver::typeHere(QString::fromLatin1(c.after));
            WidgetDriver::press(Qt::Key_Return);
            settle();
            expectShown(box, view, "00001002", of1002);
        }
    });
}

// A job number pasted into the box with its context menu is typed like one
// typed by keys: Print and Post act on the pasted job, and the figures
// follow it; a number of no job is refused as a typed one is.
TEST_F(JobBox, AJobPastedWithTheMouseIsTheJobPostedAndPrinted)
{
    waitForTheSplashToGo();
    QString scopeJob;
    askedAboutInto(scopeJob);
    const struct {
        const char *view;
        const char *pasted;
        bool post;       // Post, else Print (F5)
        const char *job; // the job acted on, null when the pasted number names none
    } cases[] = {
        {"DRAVICKSINGLE", "1002", false, "00001002"},
        {"INTINV", "4711", false, nullptr},
        {"ACTSINGLE", "00001002", false, "00001002"},
        {"INTINV", "1002", true, "00001002"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.view) + (c.post ? " Post " : " Print ") + c.pasted);
        viewkit::HostedView *view = nullptr;
        QComboBox *box = openJobView(c.view, view);
        ASSERT_TRUE(box);
        const QStringList of1002 = showTyped(view, QStringLiteral("1002"));
        ASSERT_TRUE(of1002.contains(QStringLiteral("lblClient=Blue Oak Dental"))) << of1002.join(' ').toStdString();
        const QStringList of1001 = showTyped(view, QStringLiteral("1001"));
        ASSERT_NE(of1001, of1002);

        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        pasteWithMenu(box);
        ASSERT_EQ(box->currentText().toStdString(), c.pasted);
        m_prompter.clear();
        scopeJob.clear();
        if (c.post) {
            auto *report = qobject_cast<viewkit::ReportView *>(view);
            ASSERT_TRUE(report);
            m_prompter.answer(Prompter::Answer::Yes); // the sample shop's job 00001002 is closed: posted again
            report->toolBar()->click(QStringLiteral("POST"));
            settle();
            EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "Job already posted.  Post again?|Job successfully posted.");
            m_prompter.clear();
            auto posted = db::Database::open(state().dataDir + QStringLiteral("PostedJobs.mdb"));
            EXPECT_EQ(posted->scalar(QStringLiteral("SELECT COUNT(DISTINCT JOB) FROM POSTED")).toInt(), 1);
            EXPECT_EQ(posted->scalar(QStringLiteral("SELECT JOB FROM POSTED")).toString().toStdString(), c.job);
        } else {
            WidgetDriver::press(Qt::Key_F5);
            settle();
            EXPECT_EQ(scopeJob.toStdString(), c.job ? c.job : "") << "the job Print asks about";
        }
        if (c.job) {
            expectShown(box, view, c.job, of1002);
        } else {
            EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "Job 00004711 is not on file.");
            m_prompter.clear();
            EXPECT_EQ(box->currentText().toStdString(), "00001001");
            EXPECT_EQ(shown(view).join('|').toStdString(), of1001.join('|').toStdString());
        }
    }
}

// A number pasted into the job box of Job Status or Job Activity, by the
// context menu or Ctrl+V, then left without Enter by a click on the view's
// navigation, its grid or its Grid tool, is settled as Enter settles it: a
// job on file is shown; a number of none is said not to be on file, the job
// shown comes back into the box and the click does nothing more. The box,
// the header and the grid show one job, whichever it is. A click on the
// navigation or the grid that did nothing more leaves the focus in the box,
// the job it shows selected: the keys typed next start a new number there.
TEST_F(JobBox, AClickAfterAPasteInJobStatusOrJobActivitySettlesTheBoxFirst)
{
    waitForTheSplashToGo();
    enum class Paste { Menu, CtrlV };
    enum class Click { Navigation, Grid, GridTool };
    const struct {
        const char *view;
        Paste paste;
        const char *pasted;
        Click click;
        const char *job; // what the box and the figures show then
    } cases[] = {
        {"JOBSTATUS", Paste::Menu, "9999", Click::Navigation, "00001004"},
        {"JOBSTATUS", Paste::CtrlV, "00009999", Click::GridTool, "00001004"},
        {"JOBSTATUS", Paste::Menu, "1002", Click::GridTool, "00001002"},
        {"ACTSINGLE", Paste::CtrlV, "9999", Click::Grid, "00001004"},
        {"ACTSINGLE", Paste::Menu, "00009999", Click::GridTool, "00001004"},
        {"ACTSINGLE", Paste::CtrlV, "1002", Click::Grid, "00001002"},
        {"ACTSINGLE", Paste::Menu, "1002", Click::GridTool, "00001002"},
    };
    const char *clicks[] = {"a navigation button", "the grid", "the Grid tool"};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.view) + (c.paste == Paste::Menu ? ": the menu's Paste of " : ": Ctrl+V of ") + c.pasted
                     + ", then a click on " + clicks[int(c.click)]);
        viewkit::HostedView *view = nullptr;
        QComboBox *box = openJobView(c.view, view);
        ASSERT_TRUE(box);
        const QStringList of1002 = showTyped(view, QStringLiteral("1002"));
        const QStringList of1004 = showTyped(view, QStringLiteral("1004"));
        ASSERT_NE(of1002, of1004);
        const bool onFile = QLatin1String(c.job) == QLatin1String("00001002");

        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        if (c.paste == Paste::Menu)
            pasteWithMenu(box);
        else
            WidgetDriver::press(Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(box->currentText().toStdString(), c.pasted);
        m_prompter.clear();
        switch (c.click) {
        case Click::Navigation: {
            auto *previous = view->findChild<QToolButton *>(QStringLiteral("navPrevious"));
            ASSERT_TRUE(previous && previous->isVisible() && previous->isEnabled());
            QTest::mouseClick(previous, Qt::LeftButton);
            break;
        }
        case Click::Grid: {
            auto *grid = view->findChild<QTableView *>();
            ASSERT_TRUE(grid && grid->isVisible());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->viewport()->rect().center());
            break;
        }
        case Click::GridTool:
            // Then back to the form, to see the header again.
            clickTool(view, QStringLiteral("BYCUST"));
            settle();
            clickTool(view, QStringLiteral("BYJOB"));
            break;
        }
        settle();
        EXPECT_EQ(m_prompter.messages().join('|').toStdString(), onFile ? "" : "Job 00009999 is not on file.");
        m_prompter.clear();
        EXPECT_EQ(box->currentText().toStdString(), c.job);
        EXPECT_EQ(shown(view).join('|').toStdString(), (onFile ? of1002 : of1004).join('|').toStdString());
        if (onFile || c.click == Click::GridTool)
            continue; // the click went on: the focus is where it put it
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), "00001004");
        WidgetDriver::typeHere(QStringLiteral("1002"));
        WidgetDriver::press(Qt::Key_Return);
        settle();
        expectShown(box, view, "00001002", of1002);
    }
}

// Apply's accelerator (Alt+A, "&Apply") after a number typed without Enter
// does what a click on Apply does: the number is settled as Enter settles it
// first, so that the box and the figures show one job, the typed one, or,
// for a number of no job, the job shown before, the number said not to be
// on file. The focus stays in the box.
TEST_F(JobBox, ApplysAcceleratorSettlesTheBoxAsAClickOnApplyDoes)
{
    waitForTheSplashToGo();
    for (const char *key : {"DRAVICKSINGLE", "INTINV"}) {
        for (const char *typed : {"1011", "9999"}) {
            SCOPED_TRACE(std::string(key) + ": " + typed + " typed, then Alt+A");
            viewkit::HostedView *view = nullptr;
            QComboBox *box = openJobView(key, view);
            ASSERT_TRUE(box);
            const QStringList of1011 = showTyped(view, QStringLiteral("1011"));
            const QStringList of1010 = showTyped(view, QStringLiteral("1010"));
            ASSERT_NE(of1010, of1011);
            m_prompter.clear();

            WidgetDriver::typeHere(QString::fromLatin1(typed));
            ASSERT_EQ(box->currentText().toStdString(), typed);
            WidgetDriver::press(Qt::Key_A, Qt::AltModifier);
            QTest::qWait(300); // the button's click follows its accelerator
            settle();
            const bool onFile = QLatin1String(typed) == QLatin1String("1011");
            EXPECT_EQ(m_prompter.messages().join('|').toStdString(), onFile ? "" : "Job 00009999 is not on file.");
            m_prompter.clear();
            EXPECT_EQ(box->currentText().toStdString(), onFile ? "00001011" : "00001010");
            EXPECT_EQ(shown(view).join('|').toStdString(), (onFile ? of1011 : of1010).join('|').toStdString());
            EXPECT_EQ(QApplication::focusWidget(), box);
        }
    }
}

// A click on the grid, on Apply or on the Grid tool that took a number typed
// without Enter leaves the box as the same click leaves it after the number
// was taken by Enter. The grid and Apply take the focus: the box is drawn
// without the focus and without a selection, and the keys typed next go
// where the click put the focus, not into the box. The Grid tool, and the
// Form tool that brings the box back into sight, leave the keys in the box,
// the job it shows selected: the keys typed next start a new number there.
TEST_F(JobBox, AClickThatTookATypedNumberLeavesTheBoxAsAfterEnter)
{
    waitForTheSplashToGo();
    enum class Click { Grid, Apply, GridTool };
    const struct {
        const char *view;
        Click click;
    } cases[] = {
        {"DRAVICKSINGLE", Click::Grid}, {"DRAVICKSINGLE", Click::Apply}, {"INTINV", Click::Grid}, {"INTINV", Click::Apply},
        {"JOBSTATUS", Click::GridTool},  {"ACTSINGLE", Click::Grid},     {"ACTSINGLE", Click::GridTool},
    };
    const char *clicks[] = {"the grid", "Apply", "the Grid tool"};
    for (const auto &c : cases) {
        QImage looks[2]; // after Enter, and with the number pending
        const bool keysInTheBox = c.click == Click::GridTool;
        for (const bool pending : {false, true}) {
            SCOPED_TRACE(std::string(c.view) + ": 1005 typed" + (pending ? "" : " and Enter") + ", then a click on " + clicks[int(c.click)]);
            viewkit::HostedView *view = nullptr;
            QComboBox *box = openJobView(c.view, view);
            ASSERT_TRUE(box);
            showTyped(view, QStringLiteral("1004"));
            WidgetDriver::typeHere(QStringLiteral("1005"));
            if (!pending)
                WidgetDriver::press(Qt::Key_Return);
            switch (c.click) {
            case Click::Grid: {
                auto *grid = view->findChild<QTableView *>();
                ASSERT_TRUE(grid && grid->isVisible() && grid->model()->rowCount() > 0);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
                break;
            }
            case Click::Apply: {
                auto *apply = view->findChild<QPushButton *>(QStringLiteral("btnApply"));
                ASSERT_TRUE(apply && apply->isVisible());
                QTest::mouseClick(apply, Qt::LeftButton);
                break;
            }
            case Click::GridTool:
                clickTool(view, QStringLiteral("BYCUST"));
                settle();
                clickTool(view, QStringLiteral("BYJOB")); // the header again, where the box stands
                break;
            }
            settle();
            EXPECT_EQ(m_prompter.messages().join('|').toStdString(), "");
            EXPECT_EQ(box->currentText().toStdString(), "00001005");
            EXPECT_EQ(QApplication::focusWidget() == box, keysInTheBox);
            EXPECT_EQ(box->lineEdit()->selectedText().toStdString(), keysInTheBox ? "00001005" : "");
            looks[pending] = box->grab().toImage();

            WidgetDriver::typeHere(QStringLiteral("1006"));
            WidgetDriver::press(Qt::Key_Return);
            settle();
            EXPECT_EQ(box->currentText().toStdString(), keysInTheBox ? "00001006" : "00001005");
        }
        EXPECT_TRUE(looks[1] == looks[0]) << c.view << ": the box looks otherwise after a click on " << clicks[int(c.click)]
                                          << " that took a number typed without Enter";
    }
}

// A click on a tool of the job views, or the dialog a tool opens, leaves
// the keys where the user typed them: the focus is back in the job box.
// The Printer and Preview tools only say where the next print goes, so the
// keys go on with the number being typed; the Client tool answered with Esc,
// or with OK and no job listed, changes nothing, and the Run tool first
// settles the number typed as Enter does and prints that job: the keys
// typed next start a new number.
TEST_F(JobBox, AfterAToolOrItsDialogTheKeysGoOnInTheJobBox)
{
    waitForTheSplashToGo();
    QString scopeJob;
    askedAboutInto(scopeJob);
    enum class Tool { Printer, Preview, ClientEsc, ClientNoJob, Run };
    const struct {
        const char *name;
        const char *typed; // before the tool
        Tool tool;
        const char *then;    // typed after it, then Enter
        const char *printed; // the job the print asks about (Run)
    } cases[] = {
        {"100, the Printer tool, then 5", "100", Tool::Printer, "5", ""},
        {"10, the Preview tool, then 05", "10", Tool::Preview, "05", ""},
        {"the Client tool and Esc, then 1005", "", Tool::ClientEsc, "1005", ""},
        {"the Client tool and OK with no job listed, then 1005", "", Tool::ClientNoJob, "1005", ""},
        {"1004 and the Run tool, then 1005", "1004", Tool::Run, "1005", "00001004"},
    };
    for (const char *key : {"DRAVICKSINGLE", "INTINV", "ACTSINGLE", "JOBSTATUS"}) {
        viewkit::HostedView *view = nullptr;
        QComboBox *box = openJobView(key, view);
        ASSERT_TRUE(box);
        const QStringList of1005 = showTyped(view, QStringLiteral("1005"));
        for (const auto &c : cases) {
            if (c.tool == Tool::Run && QLatin1String(key) == QLatin1String("JOBSTATUS"))
                continue; // its print is the location report of all jobs
            SCOPED_TRACE(std::string(key) + ": " + c.name);
            showTyped(view, QStringLiteral("1002"));
            m_prompter.clear();
            scopeJob.clear();
            WidgetDriver::typeHere(QString::fromLatin1(c.typed));
            switch (c.tool) {
            case Tool::Printer: clickTool(view, QStringLiteral("PRINTER")); break;
            case Tool::Preview: clickTool(view, QStringLiteral("PREVIEW")); break;
            case Tool::Run: clickTool(view, QStringLiteral("RUN")); break;
            case Tool::ClientEsc:
            case Tool::ClientNoJob:
                test::whenModal(
                    [esc = c.tool == Tool::ClientEsc](QWidget *dlg) {
                        if (esc) {
                            WidgetDriver::press(Qt::Key_Escape);
                            return;
                        }
                        WidgetDriver::typeHere(QStringLiteral("Zed")); // no client's name: no job listed
                        QTest::mouseClick(static_cast<viewkit::ClientLookupDialog *>(dlg)->btnAction[0], Qt::LeftButton);
                    },
                    "dk::viewkit::ClientLookupDialog", view);
                clickTool(view, QStringLiteral("CLIENT"));
                break;
            }
            reactivate(); // a dialog may have been up
            EXPECT_EQ(scopeJob.toStdString(), c.printed) << "the job Print asks about";
            EXPECT_EQ(QApplication::focusWidget(), box);
            WidgetDriver::typeHere(QString::fromLatin1(c.then));
            WidgetDriver::press(Qt::Key_Return);
            settle();
            expectShown(box, view, "00001005", of1005);
        }
    }
}

} // namespace
