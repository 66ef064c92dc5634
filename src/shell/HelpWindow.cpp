#include "HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace dk::shell {

namespace {

QPointer<HelpWindow> g_main; // the program's help window
QPointer<HelpWindow> g_last; // the one shown last

QUrl pageOf(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment);
}

// The size the help window opens at, and the least it is made to be read
// beside the window that asked for it (where the screen has less room, it
// shrinks further, to the least its layout lets it be, rather than cover
// that window).
constexpr QSize kOpeningSize(880, 620);
constexpr QSize kLeastBeside(440, 320);

// Where a window of the size (its frame included) stands wholly on the
// screen's available area: beside the asking window, on the side that takes
// most of it (right, left, below, above, in that order when they are equal),
// made smaller down to the least size to fit there; where no side has that
// room, beside it all the same on the side that takes most of it, made
// smaller down to the least its layout lets it be (`least`); where no side has
// even that, at the screen's edge on the side with the most room, covering
// as little of the asking window as it can; centred with no asking window.
QRect placeOnScreen(const QRect &asker, QSize size, const QRect &screen, QSize least)
{
    size = size.boundedTo(screen.size());
    const auto within = [](int at, int length, int from, int span) { return qBound(from, at, from + span - length); };
    if (!asker.isValid())
        return QRect(QPoint(screen.left() + (screen.width() - size.width()) / 2, screen.top() + (screen.height() - size.height()) / 2),
                     size);
    const int ax = within(asker.left(), size.width(), screen.left(), screen.width());
    const int ay = within(asker.top(), size.height(), screen.top(), screen.height());
    const int rooms[] = {screen.right() - asker.right(), asker.left() - screen.left(), screen.bottom() - asker.bottom(),
                         asker.top() - screen.top()};
    QRect best;
    // Beside the asker at a size made to be read there, beside it at all,
    // then the area beside it.
    std::pair<int, qint64> bestFit{0, -1};
    for (int side = 0; side < 4; ++side) {
        const bool across = side < 2;
        const int room = qMax(0, rooms[side]);
        const int wanted = across ? size.width() : size.height();
        const int comfortable = qMin(wanted, across ? kLeastBeside.width() : kLeastBeside.height());
        const int readable = qMin(wanted, across ? least.width() : least.height());
        const int tier = room >= comfortable ? 2 : room >= readable ? 1 : 0;
        const bool beside = tier > 0;
        const int length = beside ? qMin(wanted, room) : wanted;
        QRect r;
        if (across)
            r = QRect(side == 0 ? (beside ? asker.right() + 1 : screen.right() + 1 - length) : (beside ? asker.left() - length : screen.left()),
                      ay, length, size.height());
        else
            r = QRect(ax, side == 2 ? (beside ? asker.bottom() + 1 : screen.bottom() + 1 - length) : (beside ? asker.top() - length : screen.top()),
                      size.width(), length);
        // Without room beside, the whole window stands against the screen's
        // edge on that side, and the side with the most room covers least.
        const std::pair<int, qint64> fit{tier, qint64(beside ? length : room) * (across ? size.height() : size.width())};
        if (fit > bestFit) {
            best = r;
            bestFit = fit;
        }
    }
    return best;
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
    resize(kOpeningSize);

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

HelpWindow *HelpWindow::showTopic(const QString &contentsFile, int topic, const QString &viewKey, QWidget *asker,
                                  const QString &anchor)
{
    HelpWindow *w = nullptr;
    QWidget *modal = QApplication::activeModalWidget();
    if (!asker || (modal && asker->window() != modal))
        asker = modal ? modal : QApplication::activeWindow();
    if (modal) {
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
    w->open(w->m_book.placeFor(topic, viewKey, anchor));
    if (!w->isVisible())
        w->placeBeside(asker ? asker->window() : nullptr);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

HelpWindow *HelpWindow::current()
{
    return g_last.data();
}

void HelpWindow::placeBeside(const QWidget *asker)
{
    const QScreen *screen = asker ? asker->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window manager puts round a window, as it stands round
    // the window that asked (this one has none until it is shown).
    QMargins frame;
    if (asker && asker->isVisible()) {
        const QRect outer = asker->frameGeometry(), inner = asker->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const QSize framed = kOpeningSize.grownBy(frame);
    // No smaller than its own layout lets it be.
    const QSize least = minimumSizeHint().grownBy(frame);
    const QRect placed = placeOnScreen(asker && asker->isVisible() ? asker->frameGeometry() : QRect(), framed,
                                       screen->availableGeometry(), least);
    resize(placed.size().shrunkBy(frame));
    move(placed.topLeft());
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
