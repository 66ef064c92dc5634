// The help says nothing the program does not show: every caption and key a
// page of the book marks is found in the screens that page is about (their
// captions, tool tips, tool captions, headings, list-bar captions and
// shortcuts), and every page with no screen of its own is checked against
// the whole program.
#include "HelpFixture.h"

#include "jobs/ArchiveJobsDialog.h"
#include "masterdata/BreakCodesDialog.h"
#include "masterdata/StockMarkupDialog.h"
#include "reports/cost/JobStatusReportDialog.h"
#include "dos/import/RefreshDataDialog.h"
#include "database/ProgramState.h"
#include "shell/AboutBox.h"
#include "shell/AccessCodePrompt.h"
#include "shell/AccessCodeRevision.h"
#include "shell/Help.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/SettingsDialog.h"
#include "viewkit/ViewRegistry.h"

#include <QRegularExpression>
#include <QSet>

using namespace dk;

namespace {

class HelpMarks : public test::HelpBookTest {
protected:
    // The texts of every screen, by the anchors of the book: "topic-N" for
    // every view and dialog with topic N, "view-key" for one view.
    void readProgram()
    {
        main = test::shownTexts(w);
        const auto &registry = viewkit::ViewRegistry::instance();
        for (int g = 0; g < w->listBar()->groupCount(); ++g) {
            for (const QString &key : w->listBar()->itemKeys(g)) {
                if (!registry.view(key))
                    continue;
                viewkit::HostedView *view = host(key);
                ASSERT_TRUE(view) << key.toStdString();
                // The view and its title in the main window's title bar.
                QStringList texts = test::shownTexts(view);
                texts << test::plainCaption(registry.view(key)->title);
                // The dialog a view opens for its report.
                if (key == QLatin1String("JOBSTATUS")) {
                    cost::JobStatusReportDialog choose(*state().db, true, nullptr, w);
                    texts += test::shownTexts(&choose);
                }
                byAnchor[shell::HelpBook::viewAnchor(key)] += texts;
                byAnchor[shell::HelpBook::topicAnchor(view->helpContext())] += texts;
                everything += texts;
            }
        }
        auto dialog = [this](int topic, QWidget *dlg) {
            const QStringList texts = test::shownTexts(dlg);
            byAnchor[shell::HelpBook::topicAnchor(topic)] += texts;
            everything += texts;
        };
        {
            shell::SettingsDialog settings(w);
            dialog(11, &settings);
            shell::AboutBox about(w);
            dialog(12, &about);
            jobs::ArchiveJobsDialog archive(w);
            dialog(16, &archive);
            shell::AccessCodeRevision passwords(w);
            dialog(23, &passwords);
            dialog(24, masterdata::StockMarkupDialog::start());
            masterdata::StockMarkupDialog::start()->close();
            dialog(25, masterdata::BreakCodesDialog::start());
            masterdata::BreakCodesDialog::start()->close();
        }
        shell::AccessCodePrompt prompt([] { return QString(); }, w);
        dialog(28, &prompt);
        // Dialogs that belong to no topic of their own.
        dosimport::RefreshDataDialog refresh(w);
        everything += test::shownTexts(&refresh);
        byAnchor[shell::HelpBook::topicAnchor(10)] += main;
        everything += main;
    }
    // The texts of the screens a page is about (none for a page about no one screen).
    QStringList ownTexts(const shell::HelpBook::Page &page, bool *own = nullptr) const
    {
        QStringList texts;
        for (const QString &a : page.anchors) {
            if (a.startsWith(QLatin1String("topic-")) || a.startsWith(QLatin1String("view-"))) {
                texts += byAnchor.value(a);
                if (own)
                    *own = true;
            }
        }
        return texts;
    }
    // The texts a page may name: those of its screens, of the main window
    // and of the screens of the pages it links to; a page about no one
    // screen may name anything the program shows.
    QStringList textsFor(const shell::HelpBook::Page &page) const
    {
        bool own = false;
        QStringList texts = main + ownTexts(page, &own);
        if (!own)
            return everything;
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+\\.html)"));
        for (auto it = link.globalMatch(test::pageHtml(page)); it.hasNext();) {
            const QString target = it.next().captured(1);
            for (const auto &other : book().pages())
                if (other.url.fileName() == target)
                    texts += ownTexts(other);
        }
        return texts;
    }

    QStringList main;
    QStringList everything;
    QMap<QString, QStringList> byAnchor;
};

TEST_F(HelpMarks, EveryCaptionAndKeyTheHelpNamesIsOneItsScreenShows)
{
    readProgram();
    const QSet<QString> commonKeys{QStringLiteral("Tab"), QStringLiteral("Enter"), QStringLiteral("Esc"),
                                   QStringLiteral("Delete"), QStringLiteral("Space"), QStringLiteral("Backspace")};
    int captions = 0;
    int keys = 0;
    for (const auto &page : book().pages()) {
        SCOPED_TRACE(page.url.fileName().toStdString());
        const QStringList texts = textsFor(page);
        const test::HelpMarks marks = test::helpMarks(test::pageHtml(page));
        for (const QString &c : marks.captions) {
            EXPECT_TRUE(texts.contains(test::plainCaption(c))) << "caption \"" << c.toStdString() << "\" is not shown";
            ++captions;
        }
        for (const QString &k : marks.keys) {
            EXPECT_TRUE(test::mentionsKey(texts, k)) << "key \"" << k.toStdString() << "\" is not shown";
            ++keys;
        }
        for (const QString &k : marks.commonKeys)
            EXPECT_TRUE(commonKeys.contains(k)) << "\"" << k.toStdString() << "\" is not a common editing key";
    }
    // The marks are read at all.
    EXPECT_GT(captions, 100);
    EXPECT_GT(keys, 20);
}

TEST_F(HelpMarks, AMarkOfSomethingTheProgramDoesNotShowIsFound)
{
    readProgram();
    const QStringList texts = byAnchor.value(shell::HelpBook::viewAnchor(QStringLiteral("DRAVICKSINGLE")));
    // What the job cost view shows...
    EXPECT_TRUE(texts.contains(QStringLiteral("Non-Chrge")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Retail")));
    EXPECT_TRUE(test::mentionsKey(texts, QStringLiteral("F5")));
    EXPECT_TRUE(test::mentionsKey(texts, QStringLiteral("F9")));
    // ...and what it does not: another view's caption, a key it has not, a
    // caption spelt otherwise, and a key that only begins a longer one.
    EXPECT_FALSE(texts.contains(QStringLiteral("Hrs Unaccounted")));
    EXPECT_FALSE(test::mentionsKey(texts, QStringLiteral("F11")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Non-Charge")));
    EXPECT_FALSE(test::mentionsKey(QStringList{QStringLiteral("Save Record (F10)")}, QStringLiteral("F1")));
    EXPECT_EQ(test::plainCaption(QStringLiteral("Cost/&Hr:")), QStringLiteral("Cost/Hr"));
    EXPECT_EQ(test::plainCaption(QStringLiteral("Save && Close")), QStringLiteral("Save & Close"));
}

} // namespace
