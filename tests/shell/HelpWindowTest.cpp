// The help book and its window, on a small book made for the test: where a
// topic and a view's page are found, the search, and the window's Back,
// Forward, Contents and search as a user works them.
#include "ShellFixture.h"

#include "shell/Help.h"
#include "shell/HelpBook.h"
#include "shell/HelpWindow.h"
#include "shell/ShellState.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using namespace dk;
using namespace dk::shell;

namespace {

// SetUp writes a six-page book into a "book" folder and points helpFile at its index; the ids
// topic-18, topic-27 and view-dravicksingle are the anchors the book resolves.
class HelpWindowTest : public test::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        book = path(QStringLiteral("book")) + '/';
        QDir().mkpath(book);
        page("index.html", "Contents",
             "<h1>Contents</h1><p><a href=\"start.html\">Getting started</a> "
             "<a href=\"dept.html#topic-18\">Departments</a> <a href=\"reports.html#topic-27\">Reports</a> "
             "<a href=\"cost.html#view-dravicksingle\">Job Cost</a></p>");
        page("start.html", "Getting started", "<h1 id=\"start\">Getting started</h1><p>The sample shop and the access code.</p>");
        // Replacing each of 60 spaces with a filler paragraph puts 60 paragraphs between the two
        // headings, so the markup anchor lies far enough down for scrolling to be measured.
        page("dept.html", "Departments",
             "<h1 id=\"topic-18\">Departments</h1><p>Each department has a cost per hour.</p>"
             + QString(60, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("<p>filler</p>"))
             + "<h2 id=\"markup\">Markup</h2><p>The markup of a department.</p>");
        page("reports.html", "Reports", "<h1 id=\"topic-27\">Reports</h1><p>Preview and printer. The cost per hour again.</p>");
        page("cost.html", "Job Cost", "<h1 id=\"view-dravicksingle\">Job Cost</h1><p>A job's cost, department by department.</p>");
        // No link names this page; pages() still lists it, after the pages in contents order.
        page("stray.html", "Stray", "<h1>Stray</h1><p>Named by no link.</p>");
        shellState().helpFile = book + QStringLiteral("index.html");
    }
    void TearDown() override
    {
        // Collects QPointers first, so a window deleted along with another becomes null rather
        // than dangling; deleting null does nothing.
        QList<QPointer<HelpWindow>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<HelpWindow *>(w))
                windows << h;
        for (const auto &h : windows)
            delete h.data();
        ShellTest::TearDown();
    }
    void page(const char *name, const QString &title, const QString &body)
    {
        QFile f(book + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>").arg(title, body).toUtf8());
    }
    QUrl at(const char *file, const char *anchor = "") const
    {
        QUrl u = QUrl::fromLocalFile(book + QString::fromLatin1(file));
        // Adds a fragment only for a non-empty anchor, matching a place() that has none.
        if (*anchor)
            u.setFragment(QString::fromLatin1(anchor));
        return u;
    }
    static QStringList titles(const QList<HelpBook::Page> &pages)
    {
        QStringList t;
        for (const auto &p : pages)
            t << p.title;
        return t;
    }
    static QStringList listed(const HelpWindow *w)
    {
        QStringList t;
        for (int i = 0; i < w->topicList()->count(); ++i)
            t << w->topicList()->item(i)->text();
        return t;
    }
    // Processes events, waits briefly, then processes again, so queued layout and scrolling finish
    // before anything is measured.
    static void settle()
    {
        QApplication::processEvents();
        QTest::qWait(10);
        QApplication::processEvents();
    }

    QString book;
};

TEST_F(HelpWindowTest, TheBookFindsTopicsAndViewPagesByTheirAnchorsAndListsItsPagesInContentsOrder)
{
    const HelpBook b(book + QStringLiteral("index.html"));
    ASSERT_TRUE(b.exists());
    // Contents first, then pages in the order the contents links them, with the unlinked page
    // last.
    EXPECT_EQ(titles(b.pages()), (QStringList{"Contents", "Getting started", "Departments", "Reports", "Job Cost", "Stray"}));
    const struct {
        int topic;
        const char *view;
        QUrl expected;
    } cases[] = {
        {18, "", at("dept.html", "topic-18")},
        {27, "", at("reports.html", "topic-27")},
        // A report view with its own page: the page, not the shared topic.
        {27, "DRAVICKSINGLE", at("cost.html", "view-dravicksingle")},
        // A view without a page of its own: its topic.
        {27, "WIPLIST", at("reports.html", "topic-27")},
        // A topic the book does not hold, and no topic: the contents.
        {99, "", at("index.html")},
        {0, "", at("index.html")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.topic) + " " + c.view);
        // The view name is given in upper case while the anchor is lower case: "DRAVICKSINGLE"
        // resolves to view-dravicksingle.
        EXPECT_EQ(b.placeFor(c.topic, QString::fromLatin1(c.view)), c.expected);
    }
    // An unknown topic or view gives an empty URL; placeFor then falls back to the index.
    EXPECT_TRUE(b.topicUrl(99).isEmpty());
    EXPECT_TRUE(b.viewUrl(QStringLiteral("WIPLIST")).isEmpty());

    EXPECT_FALSE(HelpBook(path(QStringLiteral("nothing/index.html"))).exists());
}

TEST_F(HelpWindowTest, SearchFindsThePagesHoldingEveryWordWhateverTheirCase)
{
    const HelpBook b(book + QStringLiteral("index.html"));
    // Every word must be present, in any case and with spaces trimmed; a query of only spaces
    // finds nothing.
    EXPECT_EQ(titles(b.search(QStringLiteral("cost per hour"))), (QStringList{"Departments", "Reports"}));
    EXPECT_EQ(titles(b.search(QStringLiteral("  MARKUP  department "))), (QStringList{"Departments"}));
    EXPECT_EQ(titles(b.search(QStringLiteral("Stray"))), (QStringList{"Stray"}));
    EXPECT_TRUE(b.search(QStringLiteral("cost nowhere")).isEmpty());
    EXPECT_TRUE(b.search(QStringLiteral("   ")).isEmpty());
}

TEST_F(HelpWindowTest, F1OpensTheTopicOfTheFocusedControlAndBackForwardAndContentsMoveThroughThePages)
{
    QWidget form;
    auto *edit = new QLineEdit(&form);
    (new QVBoxLayout(&form))->addWidget(edit);
    // The context is set on the form, yet F1 on the child edit opens topic 18.
    setHelpContext(&form, 18);
    installHelpKey();
    form.show();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    HelpWindow *w = HelpWindow::current();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->place(), at("dept.html", "topic-18"));
    EXPECT_EQ(w->topicList()->currentItem()->text(), QStringLiteral("Departments"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Dravick Help - Departments"));
    // The first page opened has no Back step; Contents, Back and Forward then move through the
    // history.
    EXPECT_FALSE(w->backAction()->isEnabled());

    w->contentsAction()->trigger();
    EXPECT_EQ(w->place(), at("index.html"));
    EXPECT_TRUE(w->backAction()->isEnabled());
    w->backAction()->trigger();
    EXPECT_EQ(w->place(), at("dept.html", "topic-18"));
    EXPECT_TRUE(w->forwardAction()->isEnabled());
    w->forwardAction()->trigger();
    EXPECT_EQ(w->place(), at("index.html"));

    // An anchor down the page is scrolled into view.
    w->open(at("dept.html", "markup"));
    settle();
    const int down = w->browser()->verticalScrollBar()->value();
    // The markup anchor scrolls more than 200 pixels down; going back to topic-18 must bring the
    // view within a tenth of that.
    EXPECT_GT(down, 200);
    w->open(at("dept.html", "topic-18"));
    settle();
    EXPECT_LT(w->browser()->verticalScrollBar()->value(), down / 10);

    // A topic picked from the list, and F1 again: the same window, at the topic.
    QListWidgetItem *reports = w->topicList()->findItems(QStringLiteral("Reports"), Qt::MatchExactly).value(0);
    // value(0) is null when no item matches, which the ASSERT catches.
    ASSERT_TRUE(reports);
    QTest::mouseClick(w->topicList()->viewport(), Qt::LeftButton, {}, w->topicList()->visualItemRect(reports).center());
    // The fragment is dropped, so only the page reached from the list is compared.
    EXPECT_EQ(w->place().adjusted(QUrl::RemoveFragment), at("reports.html"));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    // F1 again reuses the same window and moves it to the focused control's topic.
    EXPECT_EQ(HelpWindow::current(), w);
    EXPECT_EQ(w->place(), at("dept.html", "topic-18"));
}

TEST_F(HelpWindowTest, ASearchListsTheTopicsFoundMarksTheWordAndEnterGoesOnToTheNextPlace)
{
    // Topic 0 opens the contents page.
    HelpWindow *w = HelpWindow::showTopic(shellState().helpFile, 0);
    ASSERT_TRUE(w);
    QLineEdit *box = w->searchBox();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("cost per"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(listed(w), (QStringList{"Departments", "Reports"}));
    // The first page found opens without a fragment, with the first match of "cost" selected,
    // compared in lower case.
    EXPECT_EQ(w->foundLabel()->text(), QStringLiteral("2 topics hold \"cost per\":"));
    EXPECT_EQ(w->place(), at("dept.html"));
    EXPECT_EQ(w->browser()->textCursor().selectedText().toLower(), QStringLiteral("cost"));
    // "cost" once on the first page: Enter again goes to the next topic found.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(w->place(), at("reports.html"));
    EXPECT_EQ(w->browser()->textCursor().selectedText().toLower(), QStringLiteral("cost"));
    EXPECT_EQ(w->topicList()->currentItem()->text(), QStringLiteral("Reports"));

    box->clear();
    QTest::keyClicks(box, QStringLiteral("zebra"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(listed(w).isEmpty());
    EXPECT_EQ(w->foundLabel()->text(), QStringLiteral("No topic holds \"zebra\"."));
    // An emptied box lists every topic again.
    box->clear();
    // Emptying the box lists all six pages again and hides the count label.
    EXPECT_EQ(listed(w).size(), 6);
    EXPECT_FALSE(w->foundLabel()->isVisible());
}

TEST_F(HelpWindowTest, HelpAskedInAModalDialogOpensAWindowOfTheDialogSoThatItCanBeRead)
{
    installHelpKey();
    HelpWindow *seen = nullptr;
    QDialog dlg;
    auto *edit = new QLineEdit(&dlg);
    (new QVBoxLayout(&dlg))->addWidget(edit);
    setHelpContext(&dlg, 27);
    // A zero-delay timer runs inside dlg.exec()'s event loop, so F1 is pressed while the dialog is
    // modal; accept() then ends exec.
    QTimer::singleShot(0, &dlg, [&] {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F1);
        seen = HelpWindow::current();
        settle();
        dlg.accept();
    });
    dlg.exec();
    ASSERT_TRUE(seen);
    // The help window is the dialog's child but a window of its own.
    EXPECT_EQ(seen->parentWidget(), &dlg);
    EXPECT_TRUE(seen->isWindow());
    EXPECT_EQ(seen->place(), at("reports.html", "topic-27"));
}

TEST_F(HelpWindowTest, AWideWindowKeepsThePageLinesToAReadableLengthAndANarrowOneWrapsThemToItsWidth)
{
    HelpWindow *w = HelpWindow::showTopic(shellState().helpFile, 18);
    ASSERT_TRUE(w);
    // The readable width is 100 average characters; the sizes go narrow, wide, then narrow again,
    // so the switch back is checked too.
    const int readable = w->browser()->fontMetrics().averageCharWidth() * 100;
    const QSize sizes[] = {QSize(626, 480), QSize(1400, 900), QSize(626, 480)};
    for (const QSize size : sizes) {
        SCOPED_TRACE(size.width());
        w->resize(size);
        settle();
        const int viewport = w->browser()->viewport()->width();
        const qreal lines = w->browser()->document()->textWidth();
        // When the viewport is wider than readable, the text width stays between 90% and 100% of
        // it; otherwise it fits the viewport and no horizontal scroll bar shows.
        if (viewport > readable) {
            EXPECT_LE(lines, readable);
            EXPECT_GT(lines, readable * 0.9);
        } else {
            // Nothing runs past the right edge.
            EXPECT_LE(lines, viewport);
            EXPECT_FALSE(w->browser()->horizontalScrollBar()->isVisible());
        }
    }
}

TEST_F(HelpWindowTest, WithoutTheBookHelpSaysItIsNotAvailable)
{
    // Points helpFile at a missing folder: showHelp only warns, and no help window is visible.
    shellState().helpFile = path(QStringLiteral("gone/index.html"));
    showHelp(18);
    EXPECT_EQ(m_prompter.lastMessage(), QStringLiteral("Help Not Available at this time.\n\n"
                                                       "Please Call Halvorsten Technical Support\nat 1-800-555-0142 for further assistance."));
    EXPECT_FALSE(HelpWindow::current() && HelpWindow::current()->isVisible());
}

} // namespace
