#include "ViewHost.h"

#include "Help.h"
#include "viewkit/ClosingWidgets.h"
#include "viewkit/FocusReturn.h"
#include "viewkit/HostedView.h"
#include "viewkit/Shell.h"
#include "viewkit/WidgetUtils.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

namespace dk::shell {

namespace {

bool takesKeys(const QWidget *w, const QWidget *view)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(view) && !w->focusProxy();
}

bool isEntryBox(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// Where the focus goes when a view comes to the front: nowhere new when the
// view's afterHosted put it into the view; otherwise the first entry box of
// the view's Tab order, else the first of its widgets that takes the focus,
// else the view itself.
QWidget *focusTarget(viewkit::HostedView *view)
{
    QWidget *focus = view->window()->focusWidget();
    if (focus && view->isAncestorOf(focus)) // the view itself counts
        return nullptr;
    QWidget *first = nullptr;
    for (QWidget *w = view->nextInFocusChain(); w && w != view; w = w->nextInFocusChain()) {
        if (!view->isAncestorOf(w) || !takesKeys(w, view))
            continue;
        if (isEntryBox(w))
            return w;
        if (!first)
            first = w;
    }
    return first ? first : view;
}

// The keys work in a view as soon as it is in front, and the entry box that
// has the focus takes the first key as a box entered with Tab does: its whole
// text is selected, so that the key starts a new entry (a type-ahead box's
// "<All>" or "01" would otherwise be continued, match nothing and drop the key).
void focusInto(viewkit::HostedView *view)
{
    if (QWidget *target = focusTarget(view))
        target->setFocus(Qt::OtherFocusReason);
    QWidget *focus = view->window()->focusWidget();
    if (focus && view->isAncestorOf(focus) && isEntryBox(focus))
        selectAll(focus);
}

// The view kept its edit (the user chose to stay in it): the keys typed
// next go on in it, not in the list bar or the button the choice came
// from. The view may have put the focus into the box its refusal named;
// else it goes back to the box the user was in, as it was left.
void keepKeysIn(viewkit::HostedView *view)
{
    if (!view || !view->isVisible())
        return;
    const QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == view || view->isAncestorOf(focus)))
        return;
    QWidget *box = view->focusWidget();
    if (box && (box == view || view->isAncestorOf(box)) && box->isVisible() && box->isEnabled())
        viewkit::giveFocusBack(box);
    else
        focusInto(view);
}

} // namespace

ViewHost::ViewHost(QStackedWidget *panel, viewkit::ViewRegistry &registry, QObject *parent)
    : QObject(parent), m_panel(panel), m_registry(registry)
{
}

ViewHost::~ViewHost()
{
    for (auto &v : m_open)
        if (v)
            disconnect(v, nullptr, this, nullptr);
}

bool ViewHost::host(const QString &key)
{
    const viewkit::ViewEntry *entry = m_registry.view(key);
    if (!entry || !entry->create)
        return false;
    const viewkit::ViewEntry s = *entry; // the registry may change while the view is made
    viewkit::HostedView *view = openView(key);
    const bool made = !view;
    if (made) {
        view = s.create();
        if (!view)
            return false;
    }
    if (!view->mayHost()) {
        if (made)
            delete view;
        return false;
    }
    if (m_front == norm(key)) {
        // Chosen again while in front: the focus goes into it as when it
        // came to the front (the keys typed next go to its first box).
        view->afterHosted();
        focusInto(view);
        return true;
    }
    if (viewkit::HostedView *front = openView(m_front); front && front != view && !leaveFront(front)) {
        if (made)
            delete view;
        keepKeysIn(front);
        return false;
    }

    emit hosting(s.title);
    if (made)
        attach(key, view);
    else
        view->reentered();
    hideViews();
    m_panel->setCurrentWidget(view);
    view->show();
    m_current = view;
    m_front = norm(key);
    view->afterHosted();
    focusInto(view);
    // What the view left said on its way out stays on the status line, unless
    // the view now in front has put words of its own there.
    if (viewkit::Shell *shell = viewkit::shell(); shell && !m_toldOnLeaving.isEmpty() && shell->status().isEmpty())
        shell->setStatus(m_toldOnLeaving);
    m_toldOnLeaving.clear();
    emit hosted(view);
    return true;
}

bool ViewHost::leaveFront(viewkit::HostedView *front)
{
    m_toldOnLeaving.clear();
    viewkit::Shell *shell = viewkit::shell();
    if (!shell || !front->isEditing())
        return front->mayLeave();
    // A save the view makes on the way out is told on the status line; the
    // line is emptied first to see whether it was, and given back what it
    // showed when nothing was.
    const QString before = shell->status();
    shell->setStatus(QString());
    const bool left = front->mayLeave();
    const QString told = shell->status();
    if (told.isEmpty())
        shell->setStatus(before);
    // A view that kept the user has its words on the line already; none are
    // carried to a view that comes up later.
    if (left)
        m_toldOnLeaving = told;
    return left;
}

void ViewHost::attach(const QString &key, viewkit::HostedView *view)
{
    const QString k = norm(key);
    view->setWindowFlags(Qt::Widget);
    m_panel->addWidget(view);
    // The view carries its topic too, so that a control it makes later
    // (a choice box of the pivot, say) opens the same topic.
    if (view->helpContext() > 0) {
        setHelpContext(view, view->helpContext());
        setHelpTopic(view, view->helpContext());
    }
    view->setProperty(kHelpViewProperty, k);
    m_open.insert(k, view);
    connect(view, &QObject::destroyed, this, [this, k] { viewGone(k); });
    // Asked from the view's own code: it is deleted once that code has run.
    connect(view, &viewkit::HostedView::closeRequested, this,
            [this, k] { closeViews({k}, viewkit::ClosingWidgets::Deletion::Later); });
}

void ViewHost::viewGone(const QString &key)
{
    // A view destroyed by other hands: it is half destroyed now, and is
    // left alone; the home page comes forward once it has gone.
    m_open.remove(key);
    if (m_front == key) {
        m_front.clear();
        QTimer::singleShot(0, this, [this] {
            if (m_front.isEmpty()) {
                m_panel->setCurrentIndex(0);
                emit frontClosed();
            }
        });
    }
}

void ViewHost::closeViews(const QStringList &keys, viewkit::ClosingWidgets::Deletion deletion)
{
    QList<QWidget *> closing;
    for (const QString &k : keys) {
        if (viewkit::HostedView *v = m_open.take(k)) {
            disconnect(v, nullptr, this, nullptr);
            closing << v;
        }
    }
    const bool front = keys.contains(m_front);
    if (front)
        m_front.clear();
    {
        viewkit::ClosingWidgets going(closing, deletion);
        if (front)
            m_panel->setCurrentIndex(0);
    }
    if (front)
        emit frontClosed();
}

bool ViewHost::isOpen(const QString &key) const
{
    return openView(key) != nullptr;
}

viewkit::HostedView *ViewHost::openView(const QString &key) const
{
    return m_open.value(norm(key)).data();
}

QStringList ViewHost::openKeys() const
{
    QStringList keys;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it)
        if (it.value())
            keys << it.key();
    return keys;
}

bool ViewHost::leaveViews()
{
    QList<QPointer<viewkit::HostedView>> order;
    if (viewkit::HostedView *front = openView(m_front))
        order << front;
    for (auto &v : m_open)
        if (v && !order.contains(v))
            order << v;
    for (auto &v : order) {
        if (v && v->isEditing() && !v->mayLeave()) {
            keepKeysIn(v);
            return false;
        }
    }
    return true;
}

void ViewHost::hideViews()
{
    for (auto &v : m_open)
        if (v)
            v->hide();
    m_registry.hideOtherWindows();
    m_panel->setCurrentIndex(0);
    m_front.clear();
}

void ViewHost::unloadAll()
{
    closeViews(m_open.keys());
    m_registry.unloadOtherWindows();
    m_open.clear();
    m_front.clear();
    m_panel->setCurrentIndex(0);
}

void ViewHost::refreshOpenViews()
{
    QList<viewkit::ViewEntry> entries;
    for (const viewkit::ViewEntry &s : m_registry.views())
        if (s.refreshOrder >= 0)
            entries << s;
    std::stable_sort(entries.begin(), entries.end(), [](const viewkit::ViewEntry &a, const viewkit::ViewEntry &b) { return a.refreshOrder < b.refreshOrder; });
    for (const viewkit::ViewEntry &s : entries) {
        viewkit::HostedView *v = openView(s.key);
        if (!v)
            continue;
        if (v->isEditing() && !v->refreshKeepsEdit())
            v->refreshWhenEntryEnds();
        else
            v->refreshOpenView();
    }
}

} // namespace dk::shell
