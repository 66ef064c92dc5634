#include "HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace dk::shell {

namespace {

QPointer<HelpWindow> g_main; // the program's help window
QPointer<HelpWindow> g_last; // the one shown last

QUrl pageOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

} // namespace

HelpWindow::HelpWindow(const QString &contentsFile, QWidget *owner)
    : QWidget(owner, Qt::Window), m_file(contentsFile), m_book(contentsFile)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Dravick Help"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbHelp"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    m_back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    m_back->setToolTip(QStringLiteral("Back to the page before (Alt+Left)"));
    m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    m_forward->setToolTip(QStringLiteral("Forward again (Alt+Right)"));
    m_forward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_contentsTool = bar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Contents"));
    m_contentsTool->setToolTip(QStringLiteral("The list of topics (Alt+Home)"));
    m_contentsTool->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    bar->addSeparator();
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("txtSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search the help"));
    m_search->setToolTip(QStringLiteral("Words to look for; Enter lists the topics that hold them all, "
                                        "and Enter again goes to the next place (Ctrl+F)"));
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumWidth(180);
    m_search->setMaximumWidth(360);
    bar->addWidget(m_search);
    QAction *find = bar->addAction(QStringLiteral("Find"));
    find->setToolTip(QStringLiteral("Find the words in the help (Enter)"));
    auto *focusSearch = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(focusSearch, &QShortcut::activated, this, [this] {
        m_search->setFocus();
        m_search->selectAll();
    });

    m_found = new QLabel(this);
    m_found->setObjectName(QStringLiteral("lblFound"));
    m_found->setWordWrap(true);
    m_found->hide();
    m_topics = new QListWidget(this);
    m_topics->setObjectName(QStringLiteral("lstTopics"));
    auto *left = new QWidget(this);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(2);
    lv->addWidget(m_found);
    lv->addWidget(m_topics, 1);

    m_page = new QTextBrowser(this);
    m_page->setObjectName(QStringLiteral("txtPage"));
    m_page->setOpenLinks(true);
    m_page->setOpenExternalLinks(false);
    m_page->viewport()->installEventFilter(this);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("splHelp"));
    split->addWidget(left);
    split->addWidget(m_page);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setChildrenCollapsible(false);
    split->setSizes({230, 630});

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 2, 4, 4);
    v->setSpacing(2);
    v->addWidget(bar);
    v->addWidget(split, 1);
    resize(880, 620);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_back, &QAction::triggered, m_page, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_page, &QTextBrowser::forward);
    connect(m_page, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_page, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_contentsTool, &QAction::triggered, this, &HelpWindow::showContents);
    connect(m_page, &QTextBrowser::sourceChanged, this, &HelpWindow::pageShown);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    // An emptied box lists every topic again.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.trimmed().isEmpty() && !m_searched.isEmpty())
            search(QString());
    });
    connect(find, &QAction::triggered, this, [this] { search(m_search->text()); });
    auto openItem = [this](QListWidgetItem *item) {
        if (m_listing || !item)
            return;
        open(item->data(Qt::UserRole).toUrl());
        if (!m_searched.isEmpty()) {
            m_page->moveCursor(QTextCursor::Start);
            findNext();
        }
    };
    connect(m_topics, &QListWidget::itemClicked, this, openItem);
    connect(m_topics, &QListWidget::itemActivated, this, openItem);

    listTopics(m_book.pages());
}

HelpWindow *HelpWindow::showTopic(const QString &contentsFile, int topic, const QString &viewKey)
{
    HelpWindow *w = nullptr;
    if (QWidget *modal = QApplication::activeModalWidget()) {
        w = modal->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
        if (w && w->m_file != contentsFile) {
            w->close();
            w = nullptr;
        }
        if (!w)
            w = new HelpWindow(contentsFile, modal);
    } else {
        w = g_main;
        if (w && w->m_file != contentsFile) {
            w->close();
            w = nullptr;
        }
        if (!w)
            w = g_main = new HelpWindow(contentsFile, nullptr);
    }
    g_last = w;
    w->open(w->m_book.placeFor(topic, viewKey));
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

HelpWindow *HelpWindow::current()
{
    return g_last.data();
}

QUrl HelpWindow::place() const
{
    return m_page->source();
}

void HelpWindow::open(const QUrl &place)
{
    if (place.isEmpty())
        return;
    if (m_page->source() == place && !place.fragment().isEmpty())
        m_page->scrollToAnchor(place.fragment());
    else
        m_page->setSource(place);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page->viewport() && event->type() == QEvent::Resize)
        fitLines();
    return QWidget::eventFilter(watched, event);
}

// A wide window keeps the lines of a page to a length that reads easily
// (about a hundred characters) rather than stretching them across.
void HelpWindow::fitLines()
{
    const int widest = m_page->fontMetrics().averageCharWidth() * 100;
    if (m_page->viewport()->width() > widest) {
        m_page->setLineWrapMode(QTextEdit::FixedPixelWidth);
        m_page->setLineWrapColumnOrWidth(widest);
    } else {
        m_page->setLineWrapMode(QTextEdit::WidgetWidth);
    }
}

void HelpWindow::showContents()
{
    open(m_book.contentsUrl());
}

void HelpWindow::listTopics(const QList<HelpBook::Page> &pages)
{
    m_listing = true;
    m_topics->clear();
    for (const HelpBook::Page &p : pages) {
        auto *item = new QListWidgetItem(p.title.isEmpty() ? p.url.fileName() : p.title, m_topics);
        item->setData(Qt::UserRole, p.url);
    }
    m_listing = false;
    pageShown(m_page->source());
}

void HelpWindow::pageShown(const QUrl &url)
{
    const QUrl page = pageOf(url);
    QString title;
    m_listing = true;
    m_topics->setCurrentItem(nullptr);
    for (int i = 0; i < m_topics->count(); ++i) {
        if (pageOf(m_topics->item(i)->data(Qt::UserRole).toUrl()) == page) {
            m_topics->setCurrentRow(i);
            break;
        }
    }
    m_listing = false;
    for (const HelpBook::Page &p : m_book.pages())
        if (p.url == page)
            title = p.title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("Dravick Help") : QStringLiteral("Dravick Help - ") + title);
}

bool HelpWindow::findNext()
{
    const QStringList words = m_searched.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return !words.isEmpty() && m_page->find(words.first());
}

void HelpWindow::search(const QString &text)
{
    const QString words = text.simplified();
    if (words.isEmpty()) {
        m_searched.clear();
        m_found->hide();
        listTopics(m_book.pages());
        return;
    }
    if (words.compare(m_searched, Qt::CaseInsensitive) == 0 && m_topics->count() > 0) {
        if (findNext())
            return;
        // On to the next topic found, from its start.
        const int next = (m_topics->currentRow() + 1) % m_topics->count();
        m_topics->setCurrentRow(next);
        open(m_topics->item(next)->data(Qt::UserRole).toUrl());
        m_page->moveCursor(QTextCursor::Start);
        findNext();
        return;
    }
    m_searched = words;
    const QList<HelpBook::Page> found = m_book.search(words);
    listTopics(found);
    m_found->setText(found.isEmpty()        ? QStringLiteral("No topic holds \"%1\".").arg(words)
                     : found.size() == 1    ? QStringLiteral("1 topic holds \"%1\":").arg(words)
                                            : QStringLiteral("%1 topics hold \"%2\":").arg(found.size()).arg(words));
    m_found->show();
    if (found.isEmpty())
        return;
    m_topics->setCurrentRow(0);
    open(found.first().url);
    m_page->moveCursor(QTextCursor::Start);
    findNext();
}

} // namespace dk::shell
