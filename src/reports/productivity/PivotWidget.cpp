/*
 * Puts the pivot on screen: four drag-and-drop field lists (page, columns, rows, unused), a
 * checkable measure list and one member box per page field, above a table view fed by
 * PivotTableModel. m_layout holds the arrangement. showLayout writes it into the lists with
 * m_syncing set, so the lists' own change signals are ignored, and readLists reads the lists back
 * into a new layout. Every accepted change ends in recompute, which calls the loader only when the
 * facts already read do not cover the layout, computes the table with PivotEngine and rebuilds the
 * page boxes. Page field members are cached until reload clears them.
 */
#include "PivotWidget.h"
#include "PivotMemberFilter.h"
#include "PivotPageBox.h"
#include "PivotTableModel.h"
#include "PivotTableView.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace dk::productivity {

namespace {

// Ordered as the Area enum, so m_lists[int(area)] is the list of that area; index 3 is the unused
// fields.
const char *kAreaNames[4] = {"Page", "Columns", "Rows", "Fields"};
// First entry of every page box; picking it (index 0) means no member is chosen, i.e. every
// member.
const QString kEvery = QStringLiteral("<All>");

// The texts in display order, which becomes the order of the fields in the layout.
QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Sets a field's entry, an empty value removing it; false when nothing changed.
template <typename V>
bool setOrDrop(QHash<QString, V> &hash, const QString &field, const V &value)
{
    // A missing field reads as a default-constructed V, so setting an empty value on a field
    // without an entry counts as no change: setOrDrop(pageMembers, "Year", "") with no "Year"
    // entry returns false.
    if (hash.value(field) == value)
        return false;
    if (value.isEmpty())
        hash.remove(field);
    else
        hash.insert(field, value);
    return true;
}

// Keeps a wrapping field list as tall as its fields need (one line at
// least, to drop a field on), as fields come and go and its width changes.
class HeightFitter : public QObject {
public:
    // Parented to the list, so it is deleted with it and needs no owner.
    explicit HeightFitter(QListWidget *list) : QObject(list), m_list(list)
    {
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setResizeMode(QListView::Adjust); // the fields flow again as the width changes
        list->installEventFilter(this);
        for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(list->model(), sig, this, &HeightFitter::schedule);
        connect(list->model(), &QAbstractItemModel::modelReset, this, &HeightFitter::schedule);
        fit();
    }

    // Returns false so the list still handles these events itself.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::FontChange)
            schedule();
        return false;
    }

private:
    // Deferred to the event loop so the list has laid out its items before fit measures them;
    // several signals in one pass queue several fits, which all reach the same height.
    void schedule()
    {
        QTimer::singleShot(0, this, &HeightFitter::fit);
    }

    void fit()
    {
        // One text line plus 6 is the floor, so an empty list keeps room for a drop (a 16-pixel
        // font gives 22). Item rectangles are in viewport coordinates, so the scroll value is
        // added back to get the content bottom.
        int bottom = m_list->fontMetrics().height() + 6;
        for (int i = 0; i < m_list->count(); ++i)
            bottom = qMax(bottom, m_list->visualItemRect(m_list->item(i)).bottom() + 1 + m_list->verticalScrollBar()->value());
        const int h = bottom + m_list->spacing() + 2 * m_list->frameWidth();
        // setFixedHeight raises a Resize event, which schedules another fit; comparing first lets
        // that second fit change nothing, ending the cycle.
        if (m_list->height() != h || m_list->minimumHeight() != h)
            m_list->setFixedHeight(h);
    }

    QListWidget *m_list;
};

// The fitter lives as a child of the list; nothing keeps a pointer to it.
void fitHeightToItems(QListWidget *list)
{
    new HeightFitter(list);
}

} // namespace

// Starts from the standard layout and shows it; the first computation waits for recompute, reload
// or setPivotLayout.
PivotWidget::PivotWidget(QWidget *parent) : QWidget(parent), m_model(new PivotTableModel(this)), m_view(new PivotTableView(this))
{
    setObjectName(QStringLiteral("dcModa"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    // The field area over the table, with a splitter between them.
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("pivotSplitter"));
    split->setChildrenCollapsible(false);
    split->addWidget(buildFieldArea());
    m_view->setObjectName(QStringLiteral("pivotTable"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->verticalHeader()->setVisible(false);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->setWordWrap(false);
    split->addWidget(m_view);
    // Extra height goes to the table, not to the field area.
    split->setStretchFactor(1, 1);
    v->addWidget(split, 1);
    m_layout = PivotLayout::standard();
    showLayout();
}

QWidget *PivotWidget::buildFieldArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("fieldArea"));
    auto *g = new QGridLayout(area);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    for (int a = 0; a < 4; ++a) {
        auto *list = new QListWidget(area);
        list->setObjectName(QStringLiteral("lst%1").arg(QLatin1String(kAreaNames[a])));
        list->setFlow(QListView::LeftToRight);
        list->setWrapping(true);
        list->setSpacing(2);
        fitHeightToItems(list);
        list->setDragDropMode(QAbstractItemView::DragDrop);
        list->setDefaultDropAction(Qt::MoveAction);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        list->setToolTip(QStringLiteral("Drag fields between the lists, or right-click a field to move it or filter its members"));
        // Each list gets its own menu handler, which knows which list was clicked.
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &p) { listMenu(list, p); });
        // A drop arrives as an insert in one list and a removal in another:
        // read the lists once both have happened.
        for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(list->model(), sig, this, [this] {
                // Changes made by showLayout and moveField run with m_syncing set and are skipped.
                // A drop may queue two reads; the second finds the layout unchanged and returns
                // early in readLists.
                if (!m_syncing)
                    QTimer::singleShot(0, this, [this] { readLists(); });
            });
        m_lists[a] = list;
        auto *label = new QLabel(QString::fromLatin1(kAreaNames[a]) + QLatin1Char(':'), area);
        label->setBuddy(list);
        // Page and Columns sit in rows 0 and 1, Rows and Fields in rows 2 and 3; even indexes in
        // column 0, odd ones in column 2, each list spanning two columns, with columns 1 and 3
        // stretching.
        g->addWidget(label, a < 2 ? 0 : 2, (a % 2) * 2);
        g->addWidget(list, a < 2 ? 1 : 3, (a % 2) * 2, 1, 2);
    }
    // All measures start ticked; showLayout then sets the ticks from the layout.
    m_measures = new QListWidget(area);
    m_measures->setObjectName(QStringLiteral("lstData"));
    m_measures->setFlow(QListView::LeftToRight);
    m_measures->setWrapping(true);
    for (const QString &m : pivotMeasureCaptions()) {
        auto *item = new QListWidgetItem(m, m_measures);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // The four measures always stand two by two, each whole.
    QSize cell;
    // The cell is the largest item size hint plus 8 by 2 pixels; the fixed size, two cells wide
    // and two tall plus the frame, keeps the measures on a grid with no scrolling.
    for (int i = 0; i < m_measures->count(); ++i)
        cell = cell.expandedTo(m_measures->sizeHintForIndex(m_measures->model()->index(i, 0)) + QSize(8, 2));
    m_measures->setGridSize(cell);
    m_measures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_measures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int frame = 2 * m_measures->frameWidth();
    m_measures->setFixedSize(2 * cell.width() + frame + 2, 2 * cell.height() + frame + 2);
    // A tick change is a single change, so it is read at once rather than deferred.
    connect(m_measures, &QListWidget::itemChanged, this, [this] {
        if (!m_syncing)
            readLists();
    });
    g->addWidget(new QLabel(QStringLiteral("Data:"), area), 0, 4);
    g->addWidget(m_measures, 1, 4);
    // The page boxes go under the measures, in grid row 3, column 4; fillPageChoices fills this
    // row.
    m_pageChoices = new QHBoxLayout;
    m_pageChoices->setSpacing(6);
    g->addLayout(m_pageChoices, 3, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return area;
}

QListWidget *PivotWidget::areaList(Area area) const
{
    return m_lists[int(area)];
}

// Refills the three used lists from the layout and puts every other field caption in the unused
// list, in caption order. m_syncing keeps the clears, inserts and tick changes from calling
// readLists.
void PivotWidget::showLayout()
{
    m_syncing = true;
    const QStringList lists[4] = {m_layout.pages, m_layout.columns, m_layout.rows, {}};
    QStringList unused = pivotFieldCaptions();
    for (int a = 0; a < 3; ++a) {
        m_lists[a]->clear();
        m_lists[a]->addItems(lists[a]);
        for (const QString &f : lists[a])
            unused.removeAll(f);
        // A field with members hidden is shown in italics.
        for (int i = 0; i < m_lists[a]->count(); ++i) {
            QListWidgetItem *item = m_lists[a]->item(i);
            // A field counts as filtered when its hidden set is not empty.
            const bool filtered = !m_layout.hidden.value(item->text()).isEmpty();
            QFont font = item->font();
            font.setItalic(filtered);
            item->setFont(font);
            item->setToolTip(filtered ? QStringLiteral("Some members are hidden") : QString());
        }
    }
    m_lists[3]->clear();
    m_lists[3]->addItems(unused);
    for (int i = 0; i < m_measures->count(); ++i) {
        QListWidgetItem *item = m_measures->item(i);
        item->setCheckState(m_layout.measures.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    m_syncing = false;
}

// Builds a candidate layout from the lists while keeping the rest of m_layout, and recomputes only
// when it differs. Moving "Client" from Rows to Fields, for example, also drops its hidden
// members.
void PivotWidget::readLists()
{
    PivotLayout l = m_layout;
    l.pages = itemsOf(m_lists[0]);
    l.columns = itemsOf(m_lists[1]);
    l.rows = itemsOf(m_lists[2]);
    l.measures.clear();
    for (int i = 0; i < m_measures->count(); ++i)
        if (m_measures->item(i)->checkState() == Qt::Checked)
            l.measures << m_measures->item(i)->text();
    // A field that is no longer in use keeps no filter.
    for (const QString &f : l.hidden.keys())
        if (!l.fieldsInUse().contains(f))
            l.hidden.remove(f);
    for (const QString &f : l.pageMembers.keys())
        if (!l.pages.contains(f))
            l.pageMembers.remove(f);
    // Also ends the second read queued by one drop.
    if (l == m_layout)
        return;
    m_layout = l;
    recompute(true);
}

// Takes the whole layout without comparing it to the current one; recompute then loads when the
// facts do not cover it.
void PivotWidget::setPivotLayout(const PivotLayout &layout)
{
    m_layout = layout;
    showLayout();
    recompute(true);
}

// Removes every item with that text from the four field lists, then inserts it in the target; a
// position below zero or past the end appends (10 in a list of 3 inserts at 3). Both edits run
// under m_syncing and are followed by one direct read.
void PivotWidget::moveField(const QString &field, Area area, int position)
{
    m_syncing = true;
    for (QListWidget *list : m_lists)
        for (int i = list->count() - 1; i >= 0; --i)
            if (list->item(i)->text() == field)
                delete list->takeItem(i);
    QListWidget *target = m_lists[int(area)];
    target->insertItem(position < 0 || position > target->count() ? target->count() : position, field);
    m_syncing = false;
    readLists();
}

// An empty member drops the field's entry, meaning every member; the page members then differ from
// those loaded, so recompute reads the facts again.
void PivotWidget::choosePageMember(const QString &field, const QString &member)
{
    if (setOrDrop(m_layout.pageMembers, field, member))
        recompute(true);
}

// Only sets the tick; the list's itemChanged handler reads the lists and recomputes.
void PivotWidget::showMeasure(const QString &measure, bool on)
{
    for (int i = 0; i < m_measures->count(); ++i)
        if (m_measures->item(i)->text() == measure)
            m_measures->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Offers moves to every area except the one clicked, and member filtering only for row and column
// fields; a right-click off any item opens no menu.
void PivotWidget::listMenu(QListWidget *list, const QPoint &at)
{
    QListWidgetItem *item = list->itemAt(at);
    if (!item)
        return;
    const QString field = item->text();
    QMenu menu(this);
    const struct { const char *text; Area area; } moves[] = {
        {"Move to &Rows", Area::Rows}, {"Move to &Columns", Area::Columns}, {"Move to &Page", Area::Page}, {"&Remove from the Pivot", Area::Unused}};
    for (const auto &m : moves)
        if (m_lists[int(m.area)] != list)
            menu.addAction(QString::fromLatin1(m.text), this, [this, field, area = m.area] { moveField(field, area); });
    if (list == m_lists[int(Area::Rows)] || list == m_lists[int(Area::Columns)]) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Filter Members..."), this, [this, field] { filterMembers(field); });
    }
    menu.exec(list->viewport()->mapToGlobal(at));
}

// showLayout runs again so the field's italics and tooltip follow the new filter.
void PivotWidget::hideMembers(const QString &field, const QSet<QString> &hidden)
{
    if (!setOrDrop(m_layout.hidden, field, hidden))
        return;
    showLayout();
    recompute(true);
}

// Members are taken from the loaded facts' key column in first-seen order without repeats, falling
// back to the lister when the field was not loaded, then sorted case-insensitively.
void PivotWidget::filterMembers(const QString &field)
{
    // The members the data has for the field, else those its lister offers.
    QStringList members;
    const int at = int(m_facts.fields.indexOf(field));
    if (at >= 0) {
        QSet<QString> seen;
        for (const QStringList &key : m_facts.keys)
            if (!seen.contains(key.value(at))) {
                seen.insert(key.value(at));
                members << key.value(at);
            }
    } else if (m_members) {
        members = m_members(field);
    }
    std::sort(members.begin(), members.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    PivotMemberFilter dlg(field, members, m_layout.hidden.value(field), this);
    if (dlg.exec() == QDialog::Accepted)
        hideMembers(field, dlg.hidden());
}

// Emptying the loaded fields makes recompute load again; emptying the cache makes the page boxes
// ask the lister again.
void PivotWidget::reload()
{
    m_loadedFields.clear();
    m_memberCache.clear();
    recompute(true);
}

// The subtotal rule is applied afresh each time. Facts cover the layout when they were loaded,
// with the same page members, and with every field to sum: loaded [Department, Month] covers
// summing [Department] but not [Department, Employee]. Without reloadIfNeeded or a loader, the
// existing facts are used.
void PivotWidget::recompute(bool reloadIfNeeded)
{
    m_layout.noSubtotals.clear();
    m_layout.applySubtotalRule();
    const QStringList fields = m_layout.fieldsToSum();
    bool covered = !m_loadedFields.isEmpty() && m_loadedOnly == m_layout.pageMembers;
    for (const QString &f : fields)
        if (!m_loadedFields.contains(f))
            covered = false;
    if (reloadIfNeeded && m_loader && !covered) {
        // Read the facts by exactly the fields summed, of the page members
        // chosen: the fewer fields, the fewer rows the database hands over.
        m_facts = m_loader(fields, m_layout.pageMembers);
        m_loadedFields = fields;
        m_loadedOnly = m_layout.pageMembers;
        // Marks a load with no fields as done, since an empty list means nothing was loaded yet.
        if (m_loadedFields.isEmpty())
            m_loadedFields << QString(); // loaded, without fields
    }
    m_model->setTable(PivotEngine::compute(m_facts, m_layout));
    m_view->resizeColumnsToContents();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, qBound(60, m_view->columnWidth(c) + 8, 260));
    fillPageChoices();
    emit arrangementChanged();
}

// Deletes the previous labels and boxes, then adds one label and box per page field, in page
// order.
void PivotWidget::fillPageChoices()
{
    qDeleteAll(m_pageBoxes);
    m_pageBoxes.clear();
    // The widgets went above; this deletes the layout items that held them.
    while (QLayoutItem *item = m_pageChoices->takeAt(0))
        delete item;
    for (const QString &field : m_layout.pages) {
        // The lister is asked once per field until reload clears the cache.
        if (!m_memberCache.contains(field) && m_members)
            m_memberCache.insert(field, m_members(field));
        auto *box = new PivotPageBox(this);
        box->setObjectName(QStringLiteral("page_") + field);
        box->addItem(kEvery);
        box->addItems(m_memberCache.value(field));
        const QString chosen = m_layout.pageMembers.value(field);
        // A chosen member not among the box's entries leaves the box on <All>.
        if (!chosen.isEmpty())
            box->setCurrentText(chosen);
        connect(box, &QComboBox::activated, this, [this, field, box] {
            // <All> (index 0) or no selection (-1) becomes the empty member, meaning every member.
            const QString m = box->currentIndex() <= 0 ? QString() : box->currentText();
            // Deferred because choosePageMember leads to fillPageChoices, which deletes this box
            // while its signal is still being delivered.
            QTimer::singleShot(0, this, [this, field, m] { choosePageMember(field, m); });
        });
        auto *label = new QLabel(field + QLatin1Char(':'), this);
        m_pageChoices->addWidget(label);
        m_pageChoices->addWidget(box, 1);
        m_pageBoxes << label << box;
    }
}

// The table last computed by recompute, as held by the model.
const PivotTable &PivotWidget::table() const
{
    return m_model->table();
}

} // namespace dk::productivity
