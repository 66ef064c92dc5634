// The help book against the program as it is wired: F1 in every view and
// dialog opens the help window at that screen's own topic, every topic of the
// book is one the program opens, and every link of the book leads to a page
// and an anchor that are there.
#include "CutShortSave.h"
#include "HelpFixture.h"
#include "WhenModal.h"

#include "database/Messages.h"
#include "database/ProgramState.h"
#include "dos/import/Refresh.h"
#include "shell/AccessCodes.h"
#include "shell/Help.h"
#include "shell/HelpWindow.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/prompter/QtPrompter.h"
#include "platform/report/TemplateInstall.h"
#include "viewkit/RecordChanged.h"
#include "viewkit/ViewRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <functional>

using namespace dk;
using namespace dk::shell;

namespace {

class HelpTopics : public test::HelpBookTest {
protected:
    // The controls of the window that the user can put the cursor in.
    static QList<QWidget *> controls(QWidget *window)
    {
        QList<QWidget *> out;
        for (QWidget *c : window->findChildren<QWidget *>())
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->isWindow()
                && c->window() == window->window())
                out << c;
        return out;
    }
    static QWidget *someControl(QWidget *window) { return controls(window).value(0); }
    // Whether the page the help window shows holds the anchor.
    static bool showsAnchor(const HelpWindow *h, const QString &anchor)
    {
        const QTextDocument *doc = h->browser()->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorNames().contains(anchor))
                    return true;
        return false;
    }
    // F1 in a control: the help window that opens shows the place the book
    // gives its topic and view, a page of its own (not the contents).
    int pressF1(QWidget *control, const QString &viewKey, QWidget *expectedOwner = nullptr)
    {
        const int topic = helpContextOf(control);
        EXPECT_GT(topic, 0);
        QTest::keyClick(control, Qt::Key_F1);
        HelpWindow *h = HelpWindow::current();
        EXPECT_TRUE(h && h->isVisible());
        if (!h)
            return topic;
        const QUrl expected = book().placeFor(topic, viewKey);
        EXPECT_FALSE(book().topicUrl(topic).isEmpty()) << "no topic " << topic;
        EXPECT_NE(expected, book().contentsUrl());
        EXPECT_EQ(h->place(), expected);
        EXPECT_TRUE(showsAnchor(h, expected.fragment())) << expected.toString().toStdString();
        EXPECT_EQ(h->parentWidget(), expectedOwner);
        h->close();
        settle();
        return topic;
    }

    // What the next message box showed, and the place of the help F1 on it
    // opened; the box is then answered No (OK where it has no No).
    struct BoxSeen {
        QString title;
        QString text;
        QUrl opened;
    };
    static void pressF1OnTheNextBox(BoxSeen *seen)
    {
        test::whenModal(
            [seen](QWidget *dlg) {
                auto *box = static_cast<QMessageBox *>(dlg);
                seen->title = box->windowTitle();
                seen->text = box->text();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
                if (HelpWindow *h = HelpWindow::current()) {
                    seen->opened = h->place();
                    h->close();
                }
                QAbstractButton *no = box->button(QMessageBox::No);
                (no ? no : box->button(QMessageBox::Ok))->click();
            },
            "QMessageBox");
    }

    QSet<int> opened;
};

TEST_F(HelpTopics, F1InEveryViewAndDialogOpensItsTopicAndTheBookHoldsNoTopicTheProgramNeverOpens)
{
    // The main window itself.
    QListWidget *items = w->listBar()->findChildren<QListWidget *>().value(0);
    ASSERT_TRUE(items);
    opened << pressF1(items, QString());

    // Every view of the list bar, in front in the main window.
    const auto &registry = viewkit::ViewRegistry::instance();
    QStringList views;
    for (int g = 0; g < w->listBar()->groupCount(); ++g)
        for (const QString &key : w->listBar()->itemKeys(g))
            if (registry.view(key))
                views << key;
    ASSERT_GE(views.size(), 20);
    for (const QString &key : views) {
        SCOPED_TRACE(key.toStdString());
        viewkit::HostedView *view = host(key);
        ASSERT_TRUE(view);
        // The view itself (where the cursor is while a record is only
        // looked at) and the last control it made.
        opened << pressF1(view, key);
        const QList<QWidget *> all = controls(view);
        if (!all.isEmpty())
            opened << pressF1(all.last(), key);
    }

    // Every dialog of the list bar: the modal ones get a help window of their own.
    const struct {
        const char *key;
        const char *dialogClass; // a modal dialog ("" for one that stays open beside the program)
    } dialogs[] = {
        {"ABOUT", ""}, {"SETTINGS", "dk::shell::SettingsDialog"}, {"PWD", "dk::shell::AccessCodeRevision"},
        {"MARKUP", ""}, {"CONCUR", ""}, {"ARCHIVEJOBS", "dk::jobs::ArchiveJobsDialog"},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.key);
        if (*d.dialogClass) {
            bool driven = false;
            test::whenModal(
                [&](QWidget *dlg) {
                    QWidget *control = someControl(dlg);
                    EXPECT_TRUE(control);
                    if (control)
                        opened << pressF1(control, QString(), dlg);
                    driven = true;
                    static_cast<QDialog *>(dlg)->reject();
                },
                d.dialogClass);
            clickListItem(w, QString::fromLatin1(d.key));
            EXPECT_TRUE(driven);
            continue;
        }
        clickListItem(w, QString::fromLatin1(d.key));
        settle();
        QWidget *dlg = QApplication::activeWindow();
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != w && t->isVisible() && qobject_cast<QDialog *>(t))
                dlg = t;
        ASSERT_TRUE(dlg && dlg != w);
        QWidget *control = someControl(dlg);
        ASSERT_TRUE(control);
        opened << pressF1(control, QString());
        dlg->close();
        settle();
    }

    // The access-code box a protected group asks with, as the program asks it.
    {
        SCOPED_TRACE("the access-code box");
        shell::installAccessCodes();
        bool driven = false;
        test::whenModal(
            [&](QWidget *dlg) {
                QWidget *control = QApplication::focusWidget();
                EXPECT_TRUE(control && dlg->isAncestorOf(control));
                if (control)
                    opened << pressF1(control, QString(), dlg);
                driven = true;
                static_cast<QDialog *>(dlg)->reject();
            },
            "dk::shell::AccessCodePrompt", w);
        // The group's caption clicked, from another group.
        test::clickOrderEntryCaption(w);
        EXPECT_TRUE(driven);
    }

    QSet<int> inBook;
    static const QRegularExpression topicAnchor(QStringLiteral("^topic-(\\d+)$"));
    for (const auto &page : book().pages())
        for (const QString &a : page.anchors)
            if (const auto m = topicAnchor.match(a); m.hasMatch())
                inBook << m.captured(1).toInt();
    EXPECT_EQ(opened, inBook);
}

// F1 on "Record Changed" (a save or delete refused because another station
// changed the record) opens the part of the help that explains it, not
// the help of the view behind the box; F1 in the view still opens its own.
TEST_F(HelpTopics, F1OnRecordChangedOpensTheHelpThatExplainsIt)
{
    QtPrompter dialogs;
    installPrompter(&dialogs);
    viewkit::HostedView *view = host(QStringLiteral("DEPTS"));
    ASSERT_TRUE(view);
    BoxSeen seen;
    pressF1OnTheNextBox(&seen);
    const bool yes = viewkit::askToSeeAsItStands(Outcome::stale(QStringLiteral("Another station changed this record."), false),
                                                 QStringLiteral("record"), view);
    installPrompter(&m_prompter);
    EXPECT_FALSE(yes);
    EXPECT_EQ(seen.title, QStringLiteral("Record Changed"));
    EXPECT_EQ(seen.opened, book().anchorUrl(QStringLiteral("record-changed")));
    EXPECT_EQ(seen.opened.fileName(), QStringLiteral("records.html"));
    pressF1(view, QStringLiteral("DEPTS"));
}

// F1 on a box a view shows of its own asks opens the part of the help that
// explains that box, not the top of the view's page: the question a delete
// asks in Data Files - Jobs (Alt+D on the line shown); a name refused for
// the user's file, the same for a report and a pivot file (Order Entry's
// ticket saved with the PDF tool under the name of the stations' lock or of
// a folder, the pivot's Save under the lock's); and the ticket of a job
// being entered (Ins, then F5). The box is answered as the user answers it.
TEST_F(HelpTopics, F1OnADeleteQuestionOrARefusedNameOpensTheHelpThatExplainsIt)
{
    // The dialogs of the program, but for the file name, which the user types.
    class UserNaming : public QtPrompter {
    public:
        QString file;
        QString saveFileName(const QString &, const QString &, const QString &, QWidget *) override { return file; }
    };
    const QString lock = QFileInfo(state().dbPath).absoluteDir().filePath(QStringLiteral("hvdata.ldb"));
    const QString folder = QFileInfo(state().dbPath).absoluteDir().filePath(QStringLiteral("tickets"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *what;
        QString view;
        QString file;
        std::function<void(viewkit::HostedView *)> act;
        QString anchor;
        QString page;
    } cases[] = {
        {"the delete question", QStringLiteral("JOB"), lock,
         [](viewkit::HostedView *) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier); },
         QStringLiteral("delete-record"), QStringLiteral("records.html")},
        {"a PDF's name refused", QStringLiteral("ORDERS"), lock, [](viewkit::HostedView *v) { clickTool(v, QStringLiteral("PDF")); },
         QStringLiteral("report-files"), QStringLiteral("reports.html")},
        {"a folder as a PDF's name", QStringLiteral("ORDERS"), folder,
         [](viewkit::HostedView *v) { clickTool(v, QStringLiteral("PDF")); }, QStringLiteral("report-files"),
         QStringLiteral("reports.html")},
        {"a pivot file's name refused", QStringLiteral("PIVOT"), lock,
         [](viewkit::HostedView *v) { clickTool(v, QStringLiteral("SAVE")); }, QStringLiteral("report-files"),
         QStringLiteral("reports.html")},
        {"the ticket of a job being entered", QStringLiteral("ORDERS"), lock,
         [this](viewkit::HostedView *) {
             reactivate();
             ASSERT_TRUE(QApplication::focusWidget());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
         },
         QStringLiteral("job-ticket"), QStringLiteral("order-entry.html")},
    };
    // The ticket's layout beside the database, as the new-database tool puts it.
    ASSERT_EQ(report::installReportTemplates(state().dataDir).message(), QString());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UserNaming dialogs;
        dialogs.file = c.file;
        ASSERT_TRUE(QFileInfo::exists(dialogs.file));
        installPrompter(&dialogs);
        viewkit::HostedView *view = host(c.view);
        ASSERT_TRUE(view);
        BoxSeen seen;
        pressF1OnTheNextBox(&seen);
        c.act(view);
        settle();
        installPrompter(&m_prompter);
        EXPECT_EQ(seen.title.toStdString(), (c.anchor == QLatin1String("delete-record") ? QStringLiteral("Delete Rows") : programTitle()).toStdString())
            << seen.text.toStdString();
        EXPECT_EQ(seen.opened.toString().toStdString(), book().anchorUrl(c.anchor).toString().toStdString())
            << seen.text.toStdString();
        EXPECT_EQ(seen.opened.fileName().toStdString(), c.page.toStdString());
        if (view->isEditing()) {
            reactivate();
            ASSERT_TRUE(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        settle();
    }
}

// F1 on the box in which a refresh tells what its take-back of a save cut
// short could not judge opens the part of the help on what a start or a
// refresh puts right after a save cut short, and what it cannot judge.
TEST_F(HelpTopics, F1OnANoticeOfASaveCutShortOpensTheHelpOnWhatAStartPutsRight)
{
    const QString dos = path(QStringLiteral("dos")) + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(dos));
    state().dosDir = dos;
    test::leaveASaveCutShortToJudge(state().dbPath, dos, dk::clock().today());
    QtPrompter dialogs;
    installPrompter(&dialogs);
    BoxSeen seen;
    pressF1OnTheNextBox(&seen);
    dosimport::periodicRefresh();
    installPrompter(&m_prompter);
    state().dosDir.clear();
    EXPECT_EQ(seen.title, QStringLiteral("Save Cut Short"));
    EXPECT_TRUE(seen.text.startsWith(QStringLiteral("This refresh could not judge"))) << seen.text.toStdString();
    EXPECT_EQ(seen.opened, book().anchorUrl(dosimport::kCutShortHelp));
    EXPECT_EQ(seen.opened.fileName(), QStringLiteral("getting-started.html"));
}

TEST_F(HelpTopics, EveryPageIsInTheContentsEveryLinkArrivesAndEveryViewPageBelongsToAView)
{
    const auto &registry = viewkit::ViewRegistry::instance();
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]*\\.html)?(#[^\"]*)?\""));
    const QString contents = test::pageHtml(book().pages().first());
    for (const auto &page : book().pages()) {
        const QString file = page.url.fileName();
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(page.title.isEmpty());
        if (page.url != book().contentsUrl()) {
            EXPECT_TRUE(contents.contains(QStringLiteral("href=\"") + file)) << "not in the contents";
        }
        for (const QString &a : page.anchors) {
            if (a.startsWith(QLatin1String("view-"))) {
                EXPECT_TRUE(registry.view(a.mid(5).toUpper())) << a.toStdString();
            }
        }
        for (auto it = href.globalMatch(test::pageHtml(page)); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0) == QLatin1String("href=\"\""))
                continue; // not a page of the book (the style sheet)
            const QString target = m.captured(1);
            const QString anchor = m.captured(2).mid(1);
            SCOPED_TRACE((target + QLatin1Char('#') + anchor).toStdString());
            const auto found = std::find_if(book().pages().begin(), book().pages().end(), [&](const auto &p) {
                return target.isEmpty() ? p.url == page.url : p.url.fileName() == target;
            });
            ASSERT_NE(found, book().pages().end());
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(found->anchors.contains(anchor));
            }
        }
    }
}

TEST_F(HelpTopics, TheBuildPutsTheWholeBookBesideTheProgram)
{
    const QDir source(QStringLiteral(DK_HELP_SOURCE));
    const QDir built(QStringLiteral(DK_APP_DIR "help"));
    const QStringList files = source.entryList({QStringLiteral("*.html"), QStringLiteral("*.css")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 30);
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        QFile a(source.filePath(f)), b(built.filePath(f));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(a.readAll(), b.readAll());
    }
}

} // namespace
