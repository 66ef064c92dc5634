/*
 * Shows one record of m_source at a time. Each field has a display label for browsing and a line
 * edit for entry, and setBrowseMode swaps them. The mode (Browse, Editing, Adding) decides which
 * buttons and keys act. startEdit and addRecord note the boxes' texts in m_editStart, so that
 * leaveEdit can cancel an untouched entry instead of saving it. save puts the key in its stored
 * form, checks the blank required fields, runs MaintenanceSave::runSave, deals with a stale or
 * refused outcome, and after success requeries and moves to the saved rowid. finishSetup must run
 * after the member's addField calls: it binds field types from the table definition, loads the
 * rows and installs the event filter through which keyMap sees the keys.
 */
#include "MaintenanceView.h"
#include "FocusReturn.h"
#include "FormBackground.h"

#include "shop/EntryText.h"
#include "NavigationBar.h"
#include "Notices.h"
#include "ProgramStores.h"
#include "RecordChanged.h"
#include "SpinBuddy.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/HelpPlaces.h"
#include "platform/prompter/Prompter.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace dk::viewkit {

using db::FieldType;

// Every field type other than Text and Memo counts as a number, so showCurrent formats its value
// with plainNumber.
bool Field::isNumber() const
{
    return type != FieldType::Text && type != FieldType::Memo;
}

namespace {

// The selectors match the object names buildFrame gives its frames and the role property addField
// and the note label set.
const char *kStyle = R"(
#tabView { background-color: rgb(236, 233, 216); border: 1px solid rgb(64, 64, 64); }
#pnlFilter { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(222, 229, 238), stop:1 rgb(188, 201, 218));
             border: 1px solid rgb(64, 64, 64); }
#pnlHeader { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(222, 229, 238), stop:1 rgb(188, 201, 218)); }
#Shape4 { background-color: rgb(128, 64, 0); }
QLabel[role="caption"] { font-weight: bold; background: transparent; }
QLabel[role="note"] { color: rgb(176, 0, 0); font-style: italic; background: transparent; }
QLabel[role="display"] { background-color: rgb(248, 246, 238); color: rgb(0, 0, 96); border: 1px solid rgb(150, 150, 150); padding: 0px 3px; }
)";

} // namespace

// The editor gets its write-back here, before any field exists; fields come from the member's
// addField calls and are bound only by finishSetup.
MaintenanceView::MaintenanceView(const QString &table, const QString &keyField, int helpContext, QWidget *parent)
    : HostedView(parent), MaintenanceSave(table, keyField), m_table(table), m_keyField(keyField), m_helpContext(helpContext),
      m_source(sharedConnection())
{
    attachWriteBack(editor());
    buildFrame();
}

MaintenanceView::~MaintenanceView() = default;

void MaintenanceView::buildFrame()
{
    letViewHoldFocus();
    setStyleSheet(QString::fromLatin1(kStyle));

    // The block holds the filter panel and the record frame; realign centres it in the view and
    // paintEvent draws shadows at its children's places.
    m_block = new QWidget(this);
    auto *bv = new QVBoxLayout(m_block);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(10);
    m_filter = new QFrame(m_block);
    m_filter->setObjectName(QStringLiteral("pnlFilter"));
    // Hidden until a member asks for it with filterPanel.
    m_filter->hide();
    bv->addWidget(m_filter);

    m_tab = new QFrame(m_block);
    m_tab->setObjectName(QStringLiteral("tabView"));
    bv->addWidget(m_tab);
    auto *form = new QVBoxLayout(m_tab);
    form->setContentsMargins(1, 1, 1, 1);
    form->setSpacing(0);

    auto *header = m_header = new QFrame(m_tab);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(6, 2, 6, 3);
    hh->setSpacing(6);
    m_btnEdit = new QToolButton;
    m_btnEdit->setObjectName(QStringLiteral("btnEdit"));
    m_btnEdit->setText(QStringLiteral("Edit"));
    m_btnEdit->setToolTip(QStringLiteral("Edit Record"));
    m_btnEdit->setFocusPolicy(Qt::NoFocus);
    m_btnEdit->setFixedSize(44, 24);
    // A choice that settleChoice cannot settle leaves the view in browse mode.
    connect(m_btnEdit, &QToolButton::clicked, this, [this] {
        if (settleChoice())
            startEdit();
    });
    hh->addWidget(NavigationBar::withKeyCaption(m_btnEdit, QStringLiteral("F2"), header), 0, Qt::AlignBottom);
    m_nav = new NavigationBar(NavigationBar::Kind::Full, header);
    connect(m_nav, &NavigationBar::clicked, this, [this](int position) {
        // Cancel skips settleChoice, so an unsettled entry can always be abandoned; every other
        // button needs the choice settled first.
        if (position != NavigationBar::Cancel && !settleChoice())
            return;
        switch (position) {
        case NavigationBar::First: moveFirst(); break;
        case NavigationBar::Last: moveLast(); break;
        case NavigationBar::Previous: movePrevious(); break;
        case NavigationBar::Next: moveNext(); break;
        case NavigationBar::Add: addRecord(false); break;
        case NavigationBar::Cancel: cancel(); break;
        case NavigationBar::Save: save(); break;
        case NavigationBar::Delete: deleteCurrent(); break;
        case NavigationBar::Find: findRecord(); break;
        default: break;
        }
    });
    hh->addWidget(m_nav, 0, Qt::AlignBottom);
    hh->addStretch(1);
    form->addWidget(header);

    auto *line = new QFrame(m_tab);
    line->setObjectName(QStringLiteral("Shape4"));
    line->setFixedHeight(1);
    form->addWidget(line);

    auto *fields = new QWidget(m_tab);
    fields->setObjectName(QStringLiteral("pnlForm"));
    m_grid = new QGridLayout(fields);
    m_grid->setContentsMargins(12, 12, 14, 8);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(7);
    form->addWidget(fields);

    // Made without a parent: finishSetup places it in a row under the fields only when a member
    // has not already put it somewhere.
    m_actions = new QWidget;
    auto *ah = new QHBoxLayout(m_actions);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->setSpacing(8);
    m_btnSave = new QPushButton(QStringLiteral("&Save"), m_actions);
    m_btnSave->setObjectName(QStringLiteral("btnAction0"));
    m_btnCancel = new QPushButton(QStringLiteral("&Cancel"), m_actions);
    m_btnCancel->setObjectName(QStringLiteral("btnAction1"));
    for (auto *b : {m_btnSave, m_btnCancel}) {
        b->setFixedSize(62, 24);
        b->setAutoDefault(false);
        ah->addWidget(b);
    }
    connect(m_btnSave, &QPushButton::clicked, this, [this] {
        if (settleChoice())
            save();
    });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { cancel(); });

    // Its own row under the record, as wide as the frame: a long note takes
    // more lines and never widens the frame.
    m_note = new QLabel(m_tab);
    m_note->setObjectName(QStringLiteral("lblRecordNote"));
    m_note->setProperty("role", QStringLiteral("note"));
    m_note->setWordWrap(true);
    // The Ignored horizontal policy keeps the note's text width out of the layout, and word wrap
    // adds lines instead.
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    m_note->setContentsMargins(12, 0, 14, 8);
    m_note->hide();
}

QFrame *MaintenanceView::filterPanel()
{
    m_filter->show();
    return m_filter;
}

Field &MaintenanceView::addField(const QString &column, const QString &name, const QString &caption, int maxLength,
                                 int row, int col, int colSpan, int width, bool spin)
{
    Field f;
    f.column = column;
    f.caption = caption;
    f.captionLabel = new QLabel(caption);
    f.captionLabel->setProperty("role", QStringLiteral("caption"));
    f.captionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *cell = new QWidget;
    auto *h = new QHBoxLayout(cell);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    f.display = new QLabel(cell);
    f.display->setProperty("role", QStringLiteral("display"));
    f.display->setObjectName(QStringLiteral("lbl") + name);
    // The text stands where the box shows it in edit, inside the border and
    // padding only (a framed label would indent it by half an "x" more).
    f.display->setIndent(0);
    f.edit = new QLineEdit(cell);
    f.edit->setObjectName(QStringLiteral("txt") + name);
    f.edit->setMaxLength(maxLength);
    // The default width is the average character width times maxLength plus 14, kept between 36
    // and 300; for example, 7 pixels and 10 characters give 84, and 50 characters give 364, cut to
    // 300.
    if (width <= 0)
        width = qBound(36, f.edit->fontMetrics().averageCharWidth() * maxLength + 14, 300);
    f.display->setFixedSize(width, 22);
    f.edit->setFixedSize(width, 22);
    h->addWidget(f.display);
    h->addWidget(f.edit);
    if (spin) {
        f.spin = new SpinBuddy(f.edit, 1.0, cell);
        f.spin->setObjectName(QStringLiteral("aac") + name);
        h->addWidget(f.spin);
    }
    h->addStretch(1);
    // The buddy makes the caption's mnemonic move the focus to the edit box.
    f.captionLabel->setBuddy(f.edit);

    m_grid->addWidget(f.captionLabel, row, col * 2);
    // Each logical column takes two grid columns (caption, then cell). A cell spanning colSpan
    // logical columns covers 2*colSpan-1 grid columns; at col 0 with colSpan 2, the caption sits
    // in grid column 0 and the cell covers columns 1 to 3.
    m_grid->addWidget(cell, row, col * 2 + 1, 1, colSpan >= 2 ? 2 * colSpan - 1 : 1);
    m_fields.push_back(f);
    return m_fields.last();
}

const Field *MaintenanceView::field(const QString &column) const
{
    // The column match ignores case and the first match wins; an unknown column gives nullptr.
    for (const auto &f : m_fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString MaintenanceView::captionOf(const QString &column) const
{
    const Field *f = field(column);
    // A column without a field falls back to the column's own name.
    return f ? shop::plainCaption(f->caption) : column;
}

bool MaintenanceView::loadLayout()
{
    m_loadError = Outcome::done();
    // The editor's field rules are rebuilt from m_fields on every call, so a retry from mayHost
    // does not add them twice.
    editor().fields().clear();
    for (const auto &f : m_fields)
        editor().addField(shop::FieldRule{f.column, shop::plainCaption(f.caption), f.bound, f.type, f.size});
    try {
        db::Database &db = sharedDatabase();
        m_loadError = editor().loadLayout(db);
    } catch (const db::DbError &e) {
        m_loadError = Outcome::failed(e);
    }
    if (!m_loadError.ok())
        return false;
    // For bound fields, the type, size and whether empty text is allowed come from the table
    // definition, replacing what the field held before.
    for (auto &f : m_fields) {
        if (!f.bound)
            continue;
        const db::FieldDef *fd = tableDef().field(f.column);
        f.type = fd->type;
        f.size = fd->size;
        f.allowEmptyText = fd->allowZeroLength;
    }
    return true;
}

void MaintenanceView::finishSetup()
{
    if (!m_actions->parentWidget()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(12, 0, 14, 10);
        row->addStretch(1);
        row->addWidget(m_actions);
        static_cast<QVBoxLayout *>(m_tab->layout())->addLayout(row);
    }
    m_tab->layout()->addWidget(m_note);
    // The filter goes on every child that exists at this point; widgets created later do not get
    // it.
    for (auto *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);

    // When the layout fails, the rows are not read; m_loadError stays set and mayHost retries
    // before the view is hosted, while the view shows no row meanwhile.
    if (loadLayout()) {
        try {
            db::Database &db = sharedDatabase();
            m_source.requery(db);
            m_source.first();
        } catch (const db::DbError &e) {
            m_loadError = Outcome::failed(e);
        }
    }
    m_bookmark = m_source.currentRid();
    showCurrent();
    setBrowseMode(true);
    realign();
}

bool MaintenanceView::mayHost()
{
    // Retries the layout and then the rows. Any error left is shown and the view is not hosted.
    if (!m_loadError.ok()) {
        if (loadLayout() && requery())
            m_bookmark = m_source.currentRid();
        if (!m_loadError.ok()) {
            warn(m_loadError, this);
            return false;
        }
    }
    return true;
}

void MaintenanceView::afterHosted()
{
    // In browse mode the view itself takes the focus, so its keys reach keyMap; during an entry
    // the focus stays in its box.
    if (m_mode == Mode::Browse)
        setFocus();
}

void MaintenanceView::setRecordSource(const QString &sql, const QVariantList &params)
{
    m_source.setSource(sql, params);
}

void MaintenanceView::setRecordTable(const QStringList &keys, const QString &where, const QVariantList &params)
{
    m_source.setTable(m_table, keys, where, params);
}

void MaintenanceView::clearRecordSource()
{
    m_source.clearSource();
}

bool MaintenanceView::requery()
{
    try {
        db::Database &db = sharedDatabase();
        m_source.requery(db);
        m_loadError = Outcome::done();
    } catch (const db::DbError &e) {
        // The rows are cleared so that nothing stale stays on screen. The warning shows only when
        // the view is visible; otherwise the error waits in m_loadError for mayHost.
        m_source.clearRows();
        m_loadError = Outcome::failed(e);
        if (isVisible())
            warn(m_loadError, this);
        showCurrent();
        // Called with the current mode, only to bring Edit and Delete in line with whether a row
        // is now current.
        setBrowseMode(m_mode == Mode::Browse);
        return false;
    }
    showCurrent();
    setBrowseMode(m_mode == Mode::Browse);
    return true;
}

void MaintenanceView::showFirstRow()
{
    // A move that throws is warned about, and the bookmark and the boxes stay as they were.
    if (!tryMove([this] { m_source.first(); }))
        return;
    m_bookmark = m_source.currentRid();
    showCurrent();
    setBrowseMode(m_mode == Mode::Browse);
}

QString MaintenanceView::keyOf(int index) const
{
    // An index out of range, or a row without the key column, gives an empty key.
    if (index < 0 || index >= m_source.count())
        return {};
    const db::Row &r = m_source.row(index);
    return r.has(m_keyField) ? r.text(m_keyField) : QString();
}

shop::Values MaintenanceView::typedValues() const
{
    shop::Values v;
    for (const auto &f : m_fields)
        v.insert(f.column, f.edit->text());
    // The member's own values are merged in after the boxes' texts.
    v.insert(memberValues());
    return v;
}

shop::Values MaintenanceView::storedValues() const
{
    shop::Values v;
    // The display labels still hold the row as it was shown, because an entry changes only the
    // edit boxes.
    for (const auto &f : m_fields)
        v.insert(f.column, f.display->text());
    return v;
}

void MaintenanceView::showCurrent()
{
    // While adding there is no row to show, so every bound field is blanked. Nulls show blank, and
    // numbers show through plainNumber.
    const bool has = m_source.hasCurrent() && m_mode != Mode::Adding;
    for (auto &f : m_fields) {
        if (!f.bound)
            continue;
        QString text;
        if (has && m_source.current().has(f.column)) {
            const QVariant v = m_source.current().value(f.column);
            if (!db::isNull(v))
                text = f.isNumber() ? shop::plainNumber(db::readDouble(v)) : db::readText(v);
        }
        f.display->setText(text);
        f.edit->setText(text);
    }
    // The note tells how the row shown came to be shown: it goes when
    // another row is.
    if (!m_note->isHidden() && (m_mode == Mode::Adding || (has ? m_source.currentRid() : -1) != m_notedRid))
        showNote(QString());
    currentRowChanged();
}

void MaintenanceView::setBrowseMode(bool browse)
{
    // Updates are held off while many labels and boxes swap visibility, and turned on again at the
    // end.
    setUpdatesEnabled(false);
    for (auto &f : m_fields) {
        f.edit->setVisible(!browse);
        if (f.spin)
            f.spin->setVisible(!browse);
        f.display->setVisible(browse);
    }
    m_btnSave->setEnabled(!browse);
    m_btnCancel->setEnabled(!browse);
    // Edit and Delete need browse mode and a current row.
    m_btnEdit->setEnabled(browse && m_source.hasCurrent());
    m_nav->setButtonEnabled(NavigationBar::Delete, browse && m_source.hasCurrent());
    // While browsing there is nothing to cancel or save: the record bar's
    // Esc and F10 are greyed, as their keys do nothing then.
    m_nav->setButtonEnabled(NavigationBar::Cancel, !browse);
    m_nav->setButtonEnabled(NavigationBar::Save, !browse);
    modeChanged(browse);
    setUpdatesEnabled(true);
}

void MaintenanceView::startEdit()
{
    if (m_mode != Mode::Browse || !m_source.hasCurrent())
        return;
    m_bookmark = m_source.currentRid();
    // The row as read, kept for runSave, which refuses the save as stale when another station has
    // changed it since.
    m_entryRow = m_source.current();
    m_refusedSeen = false;
    showNote(QString());
    m_mode = Mode::Editing;
    setBrowseMode(false);
    // Noted after the boxes show the row, so leaveEdit can tell whether anything was typed.
    m_editStart = typedValues();
    if (!m_fields.isEmpty()) {
        m_fields.first().edit->setFocus();
        m_fields.first().edit->selectAll();
    }
}

void MaintenanceView::addRecord(bool fromKey)
{
    // Insert while adding is ignored. The Add button while adding skips leaveEdit, clears the
    // boxes and starts a fresh entry.
    if (m_mode == Mode::Adding && fromKey)
        return;
    // An edit in progress must be saved, or discarded, before a new row can begin.
    if (m_mode == Mode::Editing && !leaveEdit())
        return;
    if (!canAdd())
        return;
    m_mode = Mode::Adding;
    m_entryRow.reset();
    m_refusedSeen = false;
    showNote(QString());
    for (auto &f : m_fields) {
        f.display->clear();
        f.edit->clear();
    }
    // Called directly, because showCurrent is not run here to call it.
    currentRowChanged();
    setBrowseMode(false);
    m_editStart = typedValues();
    if (!m_fields.isEmpty()) {
        m_fields.first().edit->setFocus();
        m_fields.first().edit->selectAll();
    }
}

void MaintenanceView::cancel()
{
    if (m_mode == Mode::Browse)
        return;
    const bool wasAdding = m_mode == Mode::Adding;
    m_mode = Mode::Browse;
    // Goes back to the row bookmarked before the new entry began; a failed move is warned about
    // and leaves the source where it is.
    if (wasAdding)
        tryMove([this] { m_source.moveToRid(m_bookmark); });
    // An entry whose save was refused ends on the rows as they stand now,
    // not on the copy the entry began from: the refusal may have been that
    // the row, or the record it rests on, changed or went meanwhile.
    if (std::exchange(m_refusedSeen, false))
        rereadInPlace();
    showCurrent();
    setBrowseMode(true);
    entryEnded();
    setFocus();
}

bool MaintenanceView::showAsItStands(const Outcome &outcome)
{
    return askToSeeAsItStands(outcome, recordNoun(), this);
}

void MaintenanceView::readRowsAgain()
{
    requery();
}

void MaintenanceView::rereadInPlace()
{
    // A copy of the row shown is kept before the reread, because the source's rows are replaced;
    // sameness is judged by its RID column.
    const std::optional<db::Row> shown = m_source.hasCurrent() ? std::optional<db::Row>(m_source.current()) : std::nullopt;
    readRowsAgain();
    const bool same = m_source.hasCurrent() && shown && m_source.currentRid() == shown->integer(QStringLiteral("RID"));
    // No note is needed when nothing was shown, when the same row is still current, or when the
    // reread itself failed.
    if (!shown || same || !m_loadError.ok())
        return;
    const bool any = m_source.hasCurrent();
    showNote(recordGoneText(recordName(*shown), any ? recordName(m_source.current()) : QString(), recordNoun()));
    // Recording the rid keeps the note up until showCurrent shows a different row.
    m_notedRid = any ? m_source.currentRid() : -1;
}

void MaintenanceView::showNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

void MaintenanceView::nameRecordsBy(const QString &noun, const QString &nameColumn)
{
    m_nameNoun = noun;
    m_nameColumn = nameColumn;
}

QString MaintenanceView::recordName(const db::Row &row) const
{
    // For example, noun "Department", key " 08 " and a name column holding "Sales" give
    // "Department 08 (Sales)"; a blank name adds nothing.
    QString name = (m_nameNoun.isEmpty() ? recordNoun() : m_nameNoun) + QLatin1Char(' ') + row.text(m_keyField).trimmed();
    if (!m_nameColumn.isEmpty() && row.has(m_nameColumn) && !row.text(m_nameColumn).trimmed().isEmpty())
        name += QStringLiteral(" (%1)").arg(row.text(m_nameColumn).trimmed());
    return name;
}

bool MaintenanceView::askToDeleteShown()
{
    // F1 on the question opens the help's part on deleting a record.
    return confirmDelete({recordName(m_source.current())}, this);
}

void MaintenanceView::entryEnded()
{
    // A refresh asked for during an entry waits until the view is back in browse mode.
    if (!m_refreshDue || m_mode != Mode::Browse)
        return;
    m_refreshDue = false;
    refreshOpenView();
}

bool MaintenanceView::save()
{
    // Both flags describe this save only; mayLeave and leaveEdit read them after it returns.
    m_staleAsked = m_reshown = false;
    if (m_mode == Mode::Browse)
        return false;
    beforeCheck();
    // The key box shows the key as it is stored (8 becomes 08), when it
    // can hold it; the save takes that form in any case.
    for (auto &f : m_fields) {
        if (f.column != m_keyField)
            continue;
        // For example, a key column of width 2 turns "8" into "08"; the box shows it only when it
        // fits its maximum length, though the save uses the stored form either way.
        const QString key = storedKey(f.edit->text());
        if (key != f.edit->text() && key.size() <= f.edit->maxLength())
            f.edit->setText(key);
    }
    const shop::Values typed = withStoredKey(typedValues());
    if (const QString blank = editor().blankRequired(typed); !blank.isEmpty()) {
        // A new row nothing was typed into is simply dropped.
        if (m_mode == Mode::Adding && typed == m_editStart) {
            cancel();
            return false;
        }
        // Marks the entry as refused, so a later cancel rereads the rows.
        m_refusedSeen = true;
        warn(QStringLiteral("%1 must not be blank.").arg(captionOf(blank)), this);
        // Every field whose column matches exactly gets the focus, so the last such box keeps it.
        for (auto &f : m_fields)
            if (f.column == blank)
                f.edit->setFocus();
        return false;
    }
    const bool isNew = m_mode == Mode::Adding;
    // -1 marks a new row; runSave sets rid to the new rowid, and the move after the requery uses
    // it.
    qint64 rid = isNew ? -1 : m_source.currentRid();
    // Only an edit passes the row it read, so only edits are checked for a change made meanwhile.
    const Outcome outcome = runSave(typed, withStoredKey(rowValues(typed)), storedValues(), rid, isNew ? std::nullopt : m_entryRow);
    m_staleAsked = outcome.isStale();
    // Once any attempt in an entry fails, the flag stays set for the rest of that entry.
    m_refusedSeen = m_refusedSeen || !outcome.ok();
    // If the user declines to see the row as it stands, the entry stays, and the stale outcome
    // falls through below without a second box.
    if (m_staleAsked && showAsItStands(outcome)) {
        // The entry is dropped; the row is shown as another station left
        // it, and whatever led to the save stops there.
        m_mode = Mode::Browse;
        m_reshown = true;
        m_refusedSeen = false;
        rereadInPlace();
        setBrowseMode(true);
        entryEnded();
        setFocus();
        return false;
    }
    if (!outcome.ok()) {
        // Nothing was stored; the entry stays in the boxes to be corrected
        // or cancelled, the keys in the box the refusal is about.
        if (!outcome.isStale()) {
            showSaveFailure(outcome, this);
            keysToRefusedBox();
        }
        return false;
    }

    m_mode = Mode::Browse;
    // The rows are reread and the view moves to the saved rowid, so the saved row is shown even if
    // it sorts elsewhere now.
    requery();
    tryMove([this, rid] { m_source.moveToRid(rid); });
    showCurrent();
    setBrowseMode(true);
    entryEnded();
    setFocus();
    return true;
}

void MaintenanceView::keysToRefusedBox()
{
    const auto step = failedAt();
    // Acts only while an entry is still open and the save stopped at the Required or Check step;
    // the column match ignores case, and hidden or disabled boxes are passed over.
    if (m_mode == Mode::Browse || (step != shop::RecordEditor::Step::Required && step != shop::RecordEditor::Step::Check))
        return;
    for (auto &f : m_fields) {
        if (f.column.compare(editor().refusedColumn(), Qt::CaseInsensitive) != 0 || !f.edit->isVisible() || !f.edit->isEnabled())
            continue;
        // Its text selected: the next keys type the value anew.
        f.edit->setFocus(Qt::OtherFocusReason);
        f.edit->selectAll();
        return;
    }
}

QVariant MaintenanceView::storageValue(const db::FieldDef *def, const QString &text)
{
    return shop::RecordEditor::storageValue(def, text);
}

void MaintenanceView::deleteCurrent()
{
    if (m_mode != Mode::Browse || !m_source.hasCurrent())
        return;
    if (!askToDeleteShown())
        return;
    // The row shown is passed as read, so a row changed or removed since is refused as stale
    // instead of deleted.
    const Outcome outcome = runRemove(m_source.currentRid(), storedValues(), m_source.current());
    if (outcome.isStale()) {
        // Changed or removed since it was shown: nothing was deleted, and
        // the record is shown as it stands now.
        tellNotDeleted(outcome, recordNoun(), this);
        rereadInPlace();
        return;
    }
    if (!outcome.ok()) {
        showSaveFailure(outcome, this);
        // Unless the failure came at the Dos step, the rows are reread so they show as they stand.
        if (failedAt() != shop::RecordEditor::Step::Dos)
            requery();
        return;
    }
    afterDelete(0);
}

void MaintenanceView::afterDelete(int)
{
    // The source chooses the row to show after the removal; this default ignores its argument.
    tryMove([this] { m_source.afterRemoval(); });
    showCurrent();
    setBrowseMode(true);
    setFocus();
}

// Only db::DbError is caught and shown; any other exception propagates.
bool MaintenanceView::tryMove(const std::function<void()> &move)
{
    try {
        move();
        return true;
    } catch (const db::DbError &e) {
        warn(Outcome::failed(e), this);
        return false;
    }
}

bool MaintenanceView::mayLeave()
{
    // A save that dropped the edit (a new row nothing was typed into) has
    // left the view in browse mode; one that dropped it to show the row as
    // another station left it keeps the view, so that the row is seen.
    if (leaveEdit())
        return true;
    if (m_mode == Mode::Browse)
        return !m_reshown;
    // A member that offers the choice on leaving a row has asked it already,
    // as has a save that found the row changed meanwhile.
    if (offerDiscardOnLeave() || m_staleAsked || !confirmDiscard(this))
        return false;
    cancel();
    return true;
}

bool MaintenanceView::leaveEdit()
{
    if (m_mode == Mode::Browse)
        return true;
    if (typedValues() == m_editStart) {
        cancel();
        return true;
    }
    if (save())
        return true;
    // After a failed save, only members that offer discard on leaving a row ask here; a save that
    // already went back to browse mode, or already asked about a stale row, stops the move.
    if (!offerDiscardOnLeave() || m_mode == Mode::Browse || m_staleAsked || !confirmDiscard(this))
        return false;
    cancel();
    return true;
}

void MaintenanceView::goTo(const std::function<void()> &move)
{
    // Nothing moves when the entry cannot be left or there are no rows.
    if (!leaveEdit() || m_source.isEmpty())
        return;
    tryMove(move);
    showCurrent();
    setBrowseMode(true);
}

void MaintenanceView::moveFirst()
{
    goTo([this] { m_source.first(); });
}

void MaintenanceView::moveLast()
{
    goTo([this] { m_source.last(); });
}

void MaintenanceView::movePrevious()
{
    goTo([this] { m_source.previous(); });
}

void MaintenanceView::moveNext()
{
    goTo([this] { m_source.next(); });
}

void MaintenanceView::findRecord()
{
    QString text;
    if (!prompter().inputText(QStringLiteral("Find"), QStringLiteral("Find %1:").arg(captionOf(m_keyField)), &text, help::records(),
                              false, this))
        return;
    text = text.trimmed();
    if (text.isEmpty() || !leaveEdit())
        return;
    // The key as a save would store it ("8" is department "08"), or a form
    // an older save stored it in ("7" for "07"), first; then any key that
    // begins with what was typed.
    const QStringList forms = editor().keyForms(text);
    bool found = false;
    // A paged source searches itself; otherwise the loaded rows are scanned, first for an exact
    // stored form (ignoring case) and then for a key beginning with the text.
    if (m_source.isPaged()) {
        tryMove([&] {
            for (const QString &form : forms)
                found = found || m_source.findKey(form);
            // The prefix search uses the text as typed, not a stored form.
            found = found || m_source.findKeyPrefix(text);
        });
    } else {
        for (int i = 0; i < m_source.count() && !found; ++i) {
            if (forms.contains(keyOf(i), Qt::CaseInsensitive)) {
                m_source.setIndex(i);
                found = true;
            }
        }
        for (int i = 0; i < m_source.count() && !found; ++i) {
            if (keyOf(i).startsWith(text, Qt::CaseInsensitive)) {
                m_source.setIndex(i);
                found = true;
            }
        }
    }
    if (found) {
        showCurrent();
        setBrowseMode(true);
        return;
    }
    // Reached when no form and no prefix matched, or when a paged search threw.
    warn(QStringLiteral("No record was found for \"%1\".").arg(text), this);
}

bool MaintenanceView::keyMap(const QKeyEvent *e, bool act)
{
    // Only Shift, Ctrl and Alt count; other modifiers such as keypad are ignored.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool browse = m_mode == Mode::Browse;
    const bool empty = m_source.isEmpty();
    // While adding, the view is never on the first or last row unless the source is empty, so
    // PageUp leaves the new entry for a stored row.
    const bool onFirst = empty || (m_mode != Mode::Adding && m_source.isFirst());
    const bool onLast = empty || (m_mode != Mode::Adding && m_source.isLast());
    switch (e->key()) {
    case Qt::Key_F2:
        if (!m_btnEdit->isEnabled())
            return false;
        if (act)
            startEdit();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!browse || mods || empty)
            return false;
        if (act)
            e->key() == Qt::Key_Home ? moveFirst() : moveLast();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool up = e->key() == Qt::Key_PageUp;
        // At the end in that direction the key is still consumed, so the box under the focus does
        // not act on it.
        if (up ? onFirst : onLast)
            return true;
        // Ctrl+PageUp and Ctrl+PageDown go to the first and last row; any other modifier leaves
        // the key unmapped.
        if (mods == Qt::ControlModifier) {
            if (act)
                up ? moveFirst() : moveLast();
            return true;
        }
        if (mods)
            return false;
        if (act)
            up ? movePrevious() : moveNext();
        return true;
    }
    case Qt::Key_Insert:
        if (mods & (Qt::ShiftModifier | Qt::ControlModifier))
            return false;   // left to the box: paste and copy
        if (act && m_mode != Mode::Adding)
            addRecord(true);
        return true;
    case Qt::Key_Escape:
        if (browse)
            return false;
        if (act)
            cancel();
        return true;
    case Qt::Key_F10:
        if (browse)
            return false;
        if (act)
            save();
        return true;
    case Qt::Key_D:
        if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::ShiftModifier)) || empty || !browse)
            return false;
        if (act)
            deleteCurrent();
        return true;
    case Qt::Key_F:
        if (!(mods & Qt::ControlModifier))
            return false;
        if (act)
            findRecord();
        return true;
    default:
        return false;
    }
}

bool MaintenanceView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // Accepting the override keeps the view's shortcuts from taking a mapped key, so it comes
        // back as a KeyPress.
        if (keyMap(ke, false)) {
            ke->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (keyMap(ke, false)) {
            // keyMap first only asks whether the key is mapped, then acts. Escape acts without
            // settleChoice so an entry can always be left; the key is consumed even when the
            // choice could not be settled.
            if (ke->key() == Qt::Key_Escape || settleChoice())
                keyMap(ke, true);
            return true;
        }
        // Keys the view does not map go to the member next.
        if (memberKey(watched, ke))
            return true;
        break;
    }
    case QEvent::FocusIn:
        // A box entered shows its text selected; one given the focus back
        // (after a dialog, say) shows what the user left in it.
        if (auto *le = qobject_cast<QLineEdit *>(watched))
            selectOnEntry(le, event);
        break;
    case QEvent::LayoutRequest:
        // The realign waits for the event loop, after the block's layout has settled its new size.
        if (watched == m_block)
            QTimer::singleShot(0, this, [this] { realign(); });
        break;
    default:
        break;
    }
    return HostedView::eventFilter(watched, event);
}

void MaintenanceView::realign()
{
    if (!m_block)
        return;
    centreBlock(m_block, contentsRect());
    update();
}

void MaintenanceView::resizeEvent(QResizeEvent *event)
{
    HostedView::resizeEvent(event);
    realign();
}

void MaintenanceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFormBackground(p, this);
    if (m_filter->isVisible())
        paintPanelShadow(p, QRect(m_block->pos() + m_filter->pos(), m_filter->size()));
    paintPanelShadow(p, QRect(m_block->pos() + m_tab->pos(), m_tab->size()), m_tabShadow);
}

} // namespace dk::viewkit
