/*
 * Helpers that compare the captions, keys and figures a help page marks with the texts a widget
 * tree shows, plus the fixture that starts the program with its built help book. helpMarks pulls
 * the marks out of a page's HTML, which pageHtml reads. shownTexts walks a widget and all its
 * descendants and collects what a user reads, passing each text through addText and plainCaption
 * so both sides are compared in one plain form. mentionsKey then looks for a key as a whole word
 * in those texts. HelpBookTest copies the built book beside the program before SetUp opens it, and
 * TearDown deletes each help window still open before the shell is torn down.
 */
#include "HelpFixture.h"

#include "shell/HelpWindow.h"
#include "shell/ListBar.h"
#include "shell/MainWindow.h"
#include "shell/ShellState.h"
#include "viewkit/ViewRegistry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <QTextDocument>

namespace dk::test {

namespace {

// The words of a piece of marked-up text: tags gone, entities read, spaces single.
QString innerText(const QString &html)
{
    // The document parses the markup, so "<b>Save</b>\n &amp; Close" comes out as "Save & Close";
    // simplified() folds every run of whitespace, newlines included, into one space.
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

// Appends text in plain caption form, and blank text adds nothing. A text of several lines is
// added whole and also line by line, so a heading "Hrs\nWorked" gives "Hrs Worked", "Hrs" and
// "Worked".
void addText(QStringList &out, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    // Only text Qt judges to be rich goes through innerText, and that already folds newlines, so
    // rich text never reaches the line split below as more than one line.
    const QString plain = Qt::mightBeRichText(text) ? innerText(text) : text;
    out << plainCaption(plain);
    const QStringList lines = plain.split(QLatin1Char('\n'));
    if (lines.size() > 1)
        for (const QString &l : lines)
            if (!l.trimmed().isEmpty())
                out << plainCaption(l);
}

// An action counts with its text, its tool tip and its shortcut in portable form such as "Ctrl+S",
// the form that mentionsKey compares the help's keys against.
void addAction(QStringList &out, const QAction *a)
{
    addText(out, a->text());
    addText(out, a->toolTip());
    if (!a->shortcut().isEmpty())
        out << a->shortcut().toString(QKeySequence::PortableText);
}

} // namespace

// Reads the page's local file as UTF-8; a page that cannot be opened gives an empty string, which
// yields no marks at all.
QString pageHtml(const shell::HelpBook::Page &page)
{
    QFile f(page.url.toLocalFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The captures are non-greedy, and DotMatchesEverything lets one mark span lines while still
// stopping at its own closing tag. The expressions are static, so they are compiled once for all
// pages.
HelpMarks helpMarks(const QString &html)
{
    const auto opts = QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression caption(QStringLiteral("<b class=\"ui\">(.*?)</b>"), opts);
    static const QRegularExpression key(QStringLiteral("<kbd( class=\"std\")?>(.*?)</kbd>"), opts);
    static const QRegularExpression example(QStringLiteral("<div class=\"example\"(?: data-example=\"([^\"]*)\")?>(.*?)</div>"), opts);
    static const QRegularExpression figure(QStringLiteral("<span class=\"fig\" data-fig=\"([^\"]*)\">(.*?)</span>"), opts);
    HelpMarks m;
    for (auto it = caption.globalMatch(html); it.hasNext();)
        m.captions << innerText(it.next().captured(1));
    // The optional group captures ' class="std"' only when it is present, so a plain <kbd> goes to
    // keys and a std one goes to commonKeys.
    for (auto it = key.globalMatch(html); it.hasNext();) {
        const auto k = it.next();
        (k.captured(1).isEmpty() ? m.keys : m.commonKeys) << innerText(k.captured(2));
    }
    // Each example is cut out of a copy so that the later scan sees only figures outside every
    // example; replace removes every occurrence of that text, so two identical examples both
    // vanish from the copy.
    QString outside = html;
    for (auto it = example.globalMatch(html); it.hasNext();) {
        const auto e = it.next();
        outside.replace(e.captured(0), QString());
        for (auto f = figure.globalMatch(e.captured(2)); f.hasNext();) {
            const auto fig = f.next();
            // data-example="order" with data-fig="total" gives the key "order/total". An example
            // without data-example gives "/total", the same key a figure outside any example gets,
            // and a later insert under an equal key overwrites the earlier value.
            m.figures.insert(e.captured(1) + QLatin1Char('/') + fig.captured(1), innerText(fig.captured(2)));
        }
    }
    // A figure outside an example belongs to none.
    for (auto f = figure.globalMatch(outside); f.hasNext();) {
        const auto fig = f.next();
        m.figures.insert(QLatin1Char('/') + fig.captured(1), innerText(fig.captured(2)));
    }
    return m;
}

// A doubled ampersand is parked as \x01 while lone ones are dropped, then restored as one "&":
// "Save && Close" gives "Save & Close" and "&File" gives "File". Every trailing colon is then
// stripped, together with any space before it.
QString plainCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')))
        text = text.chopped(1).trimmed();
    return text;
}

// The root itself is read as well as each descendant. Only windows contribute a window title,
// since a child widget's title is not shown in any title bar.
QStringList shownTexts(QWidget *root)
{
    QStringList out;
    QList<QWidget *> widgets{root};
    widgets += root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (w->isWindow())
            addText(out, w->windowTitle());
        addText(out, w->toolTip());
        for (const QAction *a : w->actions())
            addAction(out, a);
        if (auto *l = qobject_cast<QLabel *>(w))
            addText(out, l->text());
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            addText(out, b->text());
        if (auto *g = qobject_cast<QGroupBox *>(w))
            addText(out, g->title());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            addText(out, e->placeholderText());
        if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                addText(out, c->itemText(i));
        if (auto *t = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < t->count(); ++i)
                addText(out, t->tabText(i));
        if (auto *l = qobject_cast<QListWidget *>(w))
            for (int i = 0; i < l->count(); ++i)
                addText(out, l->item(i)->text());
        // Only the horizontal header captions of a view's model are read; rows and cells are not.
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                addText(out, v->model()->headerData(c, Qt::Horizontal).toString());
    }
    // Actions owned by root but attached to no widget are read here too; an action seen both ways
    // appears twice until removeDuplicates.
    for (const QAction *a : root->findChildren<QAction *>())
        addAction(out, a);
    // A QShortcut has no text of its own, only its key sequence.
    for (const QShortcut *s : root->findChildren<QShortcut *>())
        out << s->key().toString(QKeySequence::PortableText);
    out.removeDuplicates();
    return out;
}

// The lookarounds forbid a letter or digit on either side, so "F1" is found in "Help (F1)" but not
// in "(F10)". The key is escaped, so the "+" in "Ctrl+S" matches literally.
bool mentionsKey(const QStringList &texts, const QString &key)
{
    const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9])") + QRegularExpression::escape(key)
                                  + QStringLiteral("(?![A-Za-z0-9])"));
    for (const QString &t : texts)
        if (word.match(t).hasMatch())
            return true;
    return false;
}

void HelpBookTest::prepareProgramFolder()
{
    // The toolbar layouts and the book as the build puts them beside the program.
    putToolbarLayouts();
    // Each file of the built help folder is copied into the program folder's help folder;
    // QFile::copy does not overwrite a file that already exists there.
    const QDir built(QStringLiteral(DK_APP_DIR "help"));
    QDir().mkpath(appDir() + QStringLiteral("help"));
    for (const QString &f : built.entryList(QDir::Files))
        QFile::copy(built.filePath(f), appDir() + QStringLiteral("help/") + f);
    // A machine with a system information program: its list-bar item is there.
    m_sysInfo = QStringLiteral("/usr/bin/hardinfo");
}

// Returns at once when the base SetUp hit a fatal failure, so no book is opened for a program that
// did not start. Otherwise it opens the book named by the shell state and ends the test if that
// book does not exist.
void HelpBookTest::SetUp()
{
    ProgramTest::SetUp();
    if (HasFatalFailure())
        return;
    m_book = std::make_unique<shell::HelpBook>(shell::shellState().helpFile);
    ASSERT_TRUE(m_book->exists());
}

void HelpBookTest::TearDown()
{
    // The help windows are collected as guarded pointers before any is deleted. If deleting one
    // takes another with it, that pointer reads null, and deleting null does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (qobject_cast<shell::HelpWindow *>(t))
            windows << t;
    for (const auto &h : windows)
        delete h.data();
    ShellTest::TearDown();
}

// Switches the list bar to the MAIN group first, then clicks the last button whose text is exactly
// "Order Entry". The ASSERT ends only this function, so a caller has to check HasFatalFailure
// itself.
void clickOrderEntryCaption(shell::MainWindow *w)
{
    w->listBar()->setCurrentGroup(w->listBar()->groupIndex(QStringLiteral("MAIN")));
    QAbstractButton *caption = nullptr;
    for (QAbstractButton *b : w->listBar()->findChildren<QAbstractButton *>())
        if (b->text() == QLatin1String("Order Entry"))
            caption = b;
    ASSERT_TRUE(caption);
    QTest::mouseClick(caption, Qt::LeftButton);
}

} // namespace dk::test
