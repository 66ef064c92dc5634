/*
 * Builds the left navigation bar as a tool box holding one ListBarGroup per group, with m_keys
 * running parallel to its pages. Each item keeps its key in KeyRole and its picture key in
 * PictureRole. A group's chosen signal becomes itemClicked with that key. m_current holds the
 * group last known to be current. Changes made in code are hidden behind QSignalBlocker and set
 * m_current themselves. Changes by the user reach currentGroupChanged and are reported together
 * with the group they replaced.
 */
#include "ListBar.h"

#include "viewkit/Pictures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QLinearGradient>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionToolBox>

namespace dk::shell {

namespace {
// Draws an item as its picture centred at the top of the row and its caption
// centred below, wrapped to the row's width.
class ListBarDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int Pad = 6;
    static constexpr int Icon = 32;

    // The text box starts 3 pixels below the picture and 4 pixels in from each side. It is 1000
    // pixels tall so that wrapping, not the box, decides the height.
    QRect textRect(const QRect &row, const QFontMetrics &fm, const QString &text) const
    {
        const QRect area(row.left() + 4, row.top() + Pad + Icon + 3, row.width() - 8, 1000);
        return fm.boundingRect(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QListWidget *>(parent());
        const int w = view ? view->viewport()->width() : option.rect.width();
        const QRect t = textRect(QRect(0, 0, w, 0), option.fontMetrics, index.data(Qt::DisplayRole).toString());
        return {w, t.bottom() + Pad + 2};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect row = option.rect;
        const bool hover = option.state & QStyle::State_MouseOver;
        const bool current = option.state & QStyle::State_Selected;
        if (hover || current) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(QColor(90, 110, 140, current ? 200 : 120), 1));
            p->setBrush(QColor(255, 255, 255, current ? 110 : 60));
            p->drawRoundedRect(QRectF(row).adjusted(3.5, 1.5, -3.5, -1.5), 4, 4);
        }
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        icon.paint(p, QRect(row.center().x() - Icon / 2, row.top() + Pad, Icon, Icon));
        p->setPen(option.palette.color(QPalette::Text));
        p->setFont(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        p->drawText(textRect(row, option.fontMetrics, text), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        p->restore();
    }
};
} // namespace

ListBarGroup::ListBarGroup(QWidget *parent) : QListWidget(parent)
{
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(32, 32));
    setItemDelegate(new ListBarDelegate(this));
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QLinearGradient g(0, 0, 1, 1);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, QColor(222, 230, 240));
    g.setColorAt(1, QColor(176, 192, 214));
    QPalette pal = palette();
    pal.setBrush(QPalette::Base, QBrush(g));
    setPalette(pal);
    connect(this, &QListWidget::itemClicked, this, &ListBarGroup::chosen);
}

QListWidgetItem *ListBarGroup::itemByKey(const QString &key) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(ListBar::KeyRole).toString() == key)
            return item(i);
    return nullptr;
}

void ListBarGroup::keyPressEvent(QKeyEvent *e)
{
    // Other keys, or any key pressed with no current item, keep the list's own handling, such as
    // moving between rows.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && currentItem()) {
        emit chosen(currentItem());
        return;
    }
    QListWidget::keyPressEvent(e);
}

void ListBarGroup::resizeEvent(QResizeEvent *e)
{
    QListWidget::resizeEvent(e);
    scheduleDelayedItemsLayout(); // the rows follow the width
}

ListBar::ListBar(QWidget *parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("ListBar"));
    connect(this, &QToolBox::currentChanged, this, &ListBar::currentGroupChanged);
}

int ListBar::addGroup(const QString &caption, const QString &key)
{
    auto *list = new ListBarGroup(this);
    // A group without a key is named by the index it is about to take. The empty key is still
    // stored in m_keys, so groupIndex of an empty key finds the first such group.
    list->setObjectName(QStringLiteral("ListBarGroup_") + (key.isEmpty() ? QString::number(count()) : key));
    connect(list, &ListBarGroup::chosen, this, [this](QListWidgetItem *item) {
        if (item)
            emit itemClicked(item->data(KeyRole).toString());
    });
    m_keys << key;
    // Adding a page can make the tool box switch pages. The blocker keeps that switch from being
    // reported, and setCurrentIndex puts back the group m_current holds.
    const QSignalBlocker block(this);
    const int index = QToolBox::addItem(list, caption);
    setCurrentIndex(m_current);
    return index;
}

void ListBar::addItem(int groupIndex, const QString &caption, const QString &key, const QString &pictureKey)
{
    ListBarGroup *list = group(groupIndex);
    // An index out of range, or a page that is not a ListBarGroup, gives no list, and the item is
    // dropped.
    if (!list)
        return;
    auto *item = new QListWidgetItem(viewkit::pictures::item(pictureKey), caption, list);
    item->setData(KeyRole, key);
    item->setData(PictureRole, pictureKey);
    item->setToolTip(caption);
}

bool ListBar::removeItem(const QString &key)
{
    for (int g = 0; g < count(); ++g) {
        // Only the first item with the key, in group order, is removed. Deleting a QListWidgetItem
        // takes it out of its list.
        if (QListWidgetItem *item = group(g)->itemByKey(key)) {
            delete item;
            return true;
        }
    }
    return false;
}

int ListBar::captionWidth() const
{
    // The style keeps part of a group's tab for its shape and draws the
    // caption in the rest, 4 pixels in from the left and 8 from the right.
    QStyleOptionToolBox probe;
    probe.initFrom(this);
    probe.rect = QRect(0, 0, 1000, 24);
    // The content rect the style gives for a 1000 pixel tab shows how much of the tab is kept for
    // its shape. Example: a shape of 20, a widest caption of 90 and a frame of 1 give 90 + 20 + 12
    // + 2 = 124.
    const int shape = 1000 - style()->subElementRect(QStyle::SE_ToolBoxTabContents, &probe, this).width();
    int widest = 0;
    for (int g = 0; g < count(); ++g)
        widest = qMax(widest, fontMetrics().horizontalAdvance(itemText(g)));
    return widest + shape + 12 + 2 * frameWidth();
}

QString ListBar::groupKey(int index) const
{
    return m_keys.value(index);
}

int ListBar::groupIndex(const QString &key) const
{
    return int(m_keys.indexOf(key));
}

ListBarGroup *ListBar::group(int index) const
{
    return qobject_cast<ListBarGroup *>(widget(index));
}

QStringList ListBar::itemKeys(int groupIndex) const
{
    QStringList keys;
    if (ListBarGroup *list = group(groupIndex))
        for (int i = 0; i < list->count(); ++i)
            keys << list->item(i)->data(KeyRole).toString();
    return keys;
}

QListWidgetItem *ListBar::findItem(const QString &key) const
{
    for (int g = 0; g < count(); ++g)
        if (QListWidgetItem *item = group(g)->itemByKey(key))
            return item;
    return nullptr;
}

void ListBar::setCurrentGroup(int index)
{
    // m_current is set before the switch, so the next change by the user reports this group as the
    // previous one.
    if (index < 0 || index >= count())
        return;
    m_current = index;
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

void ListBar::showFrontChosen(const QString &key, const QString &frontKey)
{
    // Nothing changes when no item has the key.
    const QListWidgetItem *refused = findItem(key);
    auto *list = refused ? qobject_cast<ListBarGroup *>(refused->listWidget()) : nullptr;
    if (!list)
        return;
    if (QListWidgetItem *front = list->itemByKey(frontKey))
        list->setCurrentItem(front);
    else
        list->clearSelection();
}

void ListBar::showChosen(const QString &key)
{
    if (QListWidgetItem *item = findItem(key))
        item->listWidget()->setCurrentItem(item);
}

void ListBar::currentGroupChanged(int index)
{
    // m_current is updated before the signal, so a handler that undoes the change with
    // setCurrentGroup(previous) leaves it right. Example: with group 1 current, the user opens 2,
    // m_current becomes 2 and (2, 1) is reported; setCurrentGroup(1) then sets it back without a
    // second report.
    const int previous = m_current;
    m_current = index;
    if (index != previous)
        emit groupClicked(index, previous);
}

} // namespace dk::shell
