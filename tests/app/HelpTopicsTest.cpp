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
#include "shell/AccessGuard.h"
#include "shell/Help.h"
#include "shell/HelpWindow.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/SettingsDialog.h"
#include "platform/Outcome.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/QtPrompter.h"
#include "platform/report/TemplateInstall.h"
#include "viewkit/RecordChanged.h"
#include "viewkit/ViewRegistry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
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

    // F1 where the keys are in a dialog or box that is up: the place the
    // help window then shows ("" when none opened). The help window is
    // closed again.
    static QUrl placeF1Opens(QWidget *dlg)
    {
        QWidget *keys = QApplication::focusWidget();
        QTest::keyClick(keys && dlg->isAncestorOf(keys) ? keys : dlg, Qt::Key_F1);
        HelpWindow *h = HelpWindow::current();
        if (!h || !h->isVisible())
            return {};
        const QUrl place = h->place();
        h->close();
        return place;
    }
    // Leaves a dialog or box the way that changes nothing: No, else Cancel,
    // else OK on a box; Cancel (reject) on a dialog.
    static void leaveUnchanged(QWidget *dlg)
    {
        if (auto *box = qobject_cast<QMessageBox *>(dlg)) {
            for (auto b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
                if (QAbstractButton *button = box->button(b)) {
                    button->click();
                    return;
                }
        }
        static_cast<QDialog *>(dlg)->reject();
    }

    QSet<int> opened;
};

// The program's dialogs, but for a question a user answers Yes to, so that
// what comes after it comes up.
class YesToQuestions : public QtPrompter {
public:
    Answer message(const QString &text, const QString &title, const HelpPlace &help, Icon icon, Buttons buttons, QWidget *parent,
                   std::optional<Answer> defaultButton) override
    {
        if (buttons == Buttons::YesNo)
            return Answer::Yes;
        return QtPrompter::message(text, title, help, icon, buttons, parent, defaultButton);
    }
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
        QString saveFileName(const QString &, const QString &, const QString &, const HelpPlace &, QWidget *) override { return file; }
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

// F1 on each dialog and box that a user meets on the way, brought up as the
// user brings it up: the part of the help that explains it opens, never the
// help's contents. The dialogs of the list bar's actions (Print Pick Slip,
// Refresh Selected Data Items), the question of a report of the one shown
// or of all on every screen that asks it, the Job Status/Location Report
// dialog, the repair's question and its refusal while another station has
// the file open, the Import warning, a Dept ID not on file in Operations,
// and the box after Run in Compatible Mode is ticked in System Settings.
TEST_F(HelpTopics, F1OnEachDialogAndBoxOpensThePartOfTheHelpThatExplainsIt)
{
    ASSERT_EQ(report::installReportTemplates(state().dataDir).message(), QString());
    shell::installAccessAsker([](shell::AccessLevel) { return true; }); // every access code given
    QtPrompter dialogs;
    YesToQuestions sayingYes;
    std::unique_ptr<db::Database> anotherStation;
    const auto listItem = [this](const char *key) { return [this, key] { clickListItem(w, QString::fromLatin1(key)); }; };
    const auto printFrom = [this](const char *key, const char *tool) {
        return [this, key, tool] {
            viewkit::HostedView *view = host(QString::fromLatin1(key));
            ASSERT_TRUE(view);
            clickTool(view, QStringLiteral("PREVIEW"));
            clickTool(view, QString::fromLatin1(tool));
        };
    };
    const struct {
        const char *what;
        const char *windowClass; // the dialog or box F1 is pressed in
        std::function<void()> act;
        QString anchor;          // the place of the help it opens
        Prompter *dialogs = nullptr;
    } cases[] = {
        {"Print Pick Slip's job list", "dk::viewkit::LookupDialog", listItem("PICKSLIP"), QStringLiteral("pick-slip")},
        {"Refresh Data", "dk::dosimport::RefreshDataDialog", listItem("REFRESHITEMS"), QStringLiteral("refresh-items")},
        {"Select Job, for Activity", "dk::viewkit::PrintScopeDialog", printFrom("ACTSINGLE", "RUN"), QStringLiteral("print-scope")},
        {"Select Job, for Job Cost", "dk::viewkit::PrintScopeDialog", printFrom("DRAVICKSINGLE", "RUN"), QStringLiteral("print-scope")},
        {"Select Job, for Integrated Invoices", "dk::viewkit::PrintScopeDialog", printFrom("INTINV", "RUN"),
         QStringLiteral("print-scope")},
        {"Print Report Employee Scope", "dk::viewkit::PrintScopeDialog", printFrom("SHIFT", "RUN"), QStringLiteral("print-scope")},
        {"Select Employees", "dk::viewkit::PrintScopeDialog", printFrom("EMPLPROD", "RUN"), QStringLiteral("print-scope")},
        {"Select Employee, for the Time Clock Report", "dk::viewkit::PrintScopeDialog", printFrom("TIMECLOCK", "RUN"),
         QStringLiteral("print-scope")},
        {"Job Status Location Report", "dk::cost::JobStatusReportDialog", printFrom("JOBSTATUS", "RUN"),
         QStringLiteral("location-report")},
        {"the repair's question", "QMessageBox", listItem("REPAIR"), QStringLiteral("repair-data-file")},
        {"the repair's refusal while another station has the file open", "QMessageBox",
         [&] {
             anotherStation = db::Database::open(state().dbPath);
             clickListItem(w, QStringLiteral("REPAIR"));
         },
         QStringLiteral("repair-data-file"), &sayingYes},
        {"the Import warning", "QMessageBox", listItem("IMPORT"), QStringLiteral("import")},
        {"a Dept ID not on file", "QMessageBox",
         [this] {
             ASSERT_TRUE(host(QStringLiteral("OPN")));
             reactivate();
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         },
         QStringLiteral("topic-19")},
        {"the box after ticking Run in Compatible Mode", "QMessageBox",
         [this] {
             test::whenModal(
                 [](QWidget *dlg) {
                     auto *settings = static_cast<shell::SettingsDialog *>(dlg);
                     QTest::mouseClick(settings->chkMode, Qt::LeftButton, {}, QPoint(4, settings->chkMode->height() / 2));
                     QTest::mouseClick(settings->btnAction, Qt::LeftButton);
                 },
                 "dk::shell::SettingsDialog");
             clickListItem(w, QStringLiteral("SETTINGS"));
         },
         QStringLiteral("compatible-mode")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        installPrompter(c.dialogs ? c.dialogs : &dialogs);
        bool up = false;
        QUrl place;
        test::whenModal(
            [&](QWidget *dlg) {
                up = true;
                place = placeF1Opens(dlg);
                leaveUnchanged(dlg);
            },
            c.windowClass);
        c.act();
        settle();
        installPrompter(&m_prompter);
        anotherStation.reset();
        EXPECT_TRUE(up);
        ASSERT_FALSE(book().anchorUrl(c.anchor).isEmpty()) << "the book has no " << c.anchor.toStdString();
        EXPECT_EQ(place.toString().toStdString(), book().anchorUrl(c.anchor).toString().toStdString());
        reactivate();
    }
    state().mode = 0;
}

// Every place of the book a box or a dialog names of its own is a section
// of a page, and F1 on a box that names it opens it.
TEST_F(HelpTopics, EveryPlaceABoxNamesIsInTheBookAndF1OnTheBoxOpensIt)
{
    QtPrompter dialogs;
    installPrompter(&dialogs);
    for (const HelpPlace &place : help::all()) {
        SCOPED_TRACE(place.name().toStdString());
        const QUrl expected = book().anchorUrl(place.name());
        ASSERT_FALSE(expected.isEmpty()) << "not in the book";
        EXPECT_EQ(book().placeFor(place.topicNumber(), place.viewKey(), place.anchor()), expected);
        QUrl opened;
        test::whenModal(
            [&](QWidget *dlg) {
                opened = placeF1Opens(dlg);
                leaveUnchanged(dlg);
            },
            "QMessageBox");
        prompter().message(QStringLiteral("A box about it."), programTitle(), place, Prompter::Icon::Information, Prompter::Buttons::Ok, w);
        EXPECT_EQ(opened, expected);
    }
    installPrompter(&m_prompter);
}

// No dialog or box can come up without its place in the help: every dialog
// class of the program is a HelpedDialog, which takes its place as it is
// made, and every box, file dialog, print dialog and line of text is asked
// through the prompter, which takes the place as an argument. The preview
// window, the one dialog of the toolkit's the program opens itself, is
// marked where it is made.
TEST_F(HelpTopics, EveryDialogAndBoxComesThroughWhatGivesItItsHelp)
{
    const QDir src(QStringLiteral(DK_SOURCE_DIR));
    ASSERT_TRUE(src.exists());
    static const QRegularExpression ownDialog(
        QStringLiteral(":\\s*public\\s+QDialog\\b|\\bnew\\s+QDialog\\b|\\bQDialog\\s+\\w+\\s*[({;]"));
    static const QRegularExpression toolkitBox(QStringLiteral("\\b(QMessageBox|QFileDialog|QInputDialog|QPrintDialog|QColorDialog|"
                                                              "QFontDialog|QProgressDialog|QErrorMessage|QWizard)\\b"));
    static const QRegularExpression toolkitPreview(QStringLiteral("\\bnew\\s+QPrintPreviewDialog\\b|\\bQPrintPreviewDialog\\s+\\w+\\s*[({;]"));
    int files = 0;
    for (QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString name = src.relativeFilePath(path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        ++files;
        SCOPED_TRACE(name.toStdString());
        if (name != QLatin1String("viewkit/HelpedDialog.h")) {
            EXPECT_FALSE(ownDialog.match(text).hasMatch()) << "a dialog that is no HelpedDialog";
        }
        if (!name.startsWith(QLatin1String("platform/prompter/QtPrompter."))) {
            EXPECT_FALSE(toolkitBox.match(text).hasMatch()) << "a toolkit dialog or box not asked through the prompter";
        }
        if (name != QLatin1String("platform/report/ReportPreview.cpp")) {
            EXPECT_FALSE(toolkitPreview.match(text).hasMatch()) << "a preview window not marked with its help";
        }
    }
    EXPECT_GT(files, 100);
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
