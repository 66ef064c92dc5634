#include "MaintenanceView.h"

#include "DbAccess.h"
#include "EntryText.h"
#include "NavigationBar.h"
#include "Notices.h"
#include "SpinBuddy.h"

#include "database/ProgramState.h"
#include "platform/Services.h"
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
#include <cmath>

namespace dk::viewkit {

using db::FieldType;

bool Field::isNumber() const
{
    return type != FieldType::Text && type != FieldType::Memo;
}

namespace {

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

bool isNumberType(FieldType t)
{
    return t != FieldType::Text && t != FieldType::Memo;
}

// The message for a value its column cannot hold, or "".
QString checkValue(const QString &caption, FieldType type, int size, const QString &text)
{
    if (!isNumberType(type)) {
        if (size > 0 && text.size() > size)
            return QStringLiteral("%1 \"%2\" is too long: it can have at most %3 characters.").arg(caption, text).arg(size);
        return {};
    }
    if (text.trimmed().isEmpty())
        return {};
    const auto v = entryNumber(text);
    if (!v)
        return QStringLiteral("%1 must be a number (\"%2\" is not).").arg(caption, text.trimmed());
    auto whole = [&](double lo, double hi) -> QString {
        if (std::floor(*v) != *v || *v < lo || *v > hi)
            return QStringLiteral("%1 must be a whole number from %2 to %3.").arg(caption).arg(qint64(lo)).arg(qint64(hi));
        return {};
    };
    switch (type) {
    case FieldType::Byte: return whole(0, 255);
    case FieldType::Integer: return whole(-32768, 32767);
    case FieldType::Long: return whole(-2147483648.0, 2147483647.0);
    case FieldType::Single:
        if (std::fabs(*v) > 3.4e38)
            return QStringLiteral("%1 is too large.").arg(caption);
        return {};
    default: return {};
    }
}

const char *kStyle = R"(
#tabView { background-color: rgb(236, 233, 216); border: 1px solid rgb(64, 64, 64); }
#pnlFilter { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(222, 229, 238), stop:1 rgb(188, 201, 218));
             border: 1px solid rgb(64, 64, 64); }
#pnlHeader { background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(222, 229, 238), stop:1 rgb(188, 201, 218)); }
#Shape4 { background-color: rgb(128, 64, 0); }
QLabel[role="caption"] { font-weight: bold; background: transparent; }
QLabel[role="display"] { background-color: rgb(248, 246, 238); color: rgb(0, 0, 96); border: 1px solid rgb(150, 150, 150); padding: 0px 3px; }
)";

} // namespace

MaintenanceView::MaintenanceView(const QString &table, const QString &keyField, int helpContext, QWidget *parent)
    : HostedView(parent), m_table(table), m_keyField(keyField), m_helpContext(helpContext)
{
    buildFrame();
}

MaintenanceView::~MaintenanceView() = default;

void MaintenanceView::buildFrame()
{
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString::fromLatin1(kStyle));

    m_block = new QWidget(this);
    auto *bv = new QVBoxLayout(m_block);
    bv->setContentsMargins(0, 0, 0, 0);
    bv->setSpacing(10);
    m_filter = new QFrame(m_block);
    m_filter->setObjectName(QStringLiteral("pnlFilter"));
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
    connect(m_btnEdit, &QToolButton::clicked, this, [this] { startEdit(); });
    hh->addWidget(NavigationBar::withKeyCaption(m_btnEdit, QStringLiteral("F2"), header), 0, Qt::AlignBottom);
    m_nav = new NavigationBar(NavigationBar::Kind::Full, header);
    connect(m_nav, &NavigationBar::clicked, this, [this](int position) {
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
    connect(m_btnSave, &QPushButton::clicked, this, [this] { save(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { cancel(); });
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
    f.edit = new QLineEdit(cell);
    f.edit->setObjectName(QStringLiteral("txt") + name);
    f.edit->setMaxLength(maxLength);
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
    f.captionLabel->setBuddy(f.edit);

    m_grid->addWidget(f.captionLabel, row, col * 2);
    m_grid->addWidget(cell, row, col * 2 + 1, 1, colSpan >= 2 ? 3 : 1);
    m_fields.push_back(f);
    return m_fields.last();
}

const Field *MaintenanceView::field(const QString &column) const
{
    for (const auto &f : m_fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString MaintenanceView::captionOf(const QString &column) const
{
    const Field *f = field(column);
    return f ? plainCaption(f->caption) : column;
}

bool MaintenanceView::loadLayout()
{
    m_loadError.clear();
    try {
        DbAccess db;
        if (!db->hasTable(m_table)) {
            m_loadError = QStringLiteral("The table %1 is missing from the database.").arg(m_table);
            return false;
        }
        m_def = db->tableDef(m_table);
        for (auto &f : m_fields) {
            if (!f.bound)
                continue;
            const db::FieldDef *fd = m_def.field(f.column);
            if (!fd) {
                m_loadError = QStringLiteral("The table %1 has no field %2.").arg(m_table, f.column);
                return false;
            }
            f.type = fd->type;
            f.size = fd->size;
            f.allowEmptyText = fd->allowZeroLength;
        }
        return true;
    } catch (const db::DbError &e) {
        m_loadError = e.text();
        return false;
    }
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
    for (auto *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    installEventFilter(this);

    if (loadLayout()) {
        try {
            DbAccess db;
            m_source.requery(*db);
        } catch (const db::DbError &e) {
            m_loadError = e.text();
        }
    }
    m_source.setIndex(0);
    m_bookmark = m_source.currentRid();
    showCurrent();
    setBrowseMode(true);
    realign();
}

bool MaintenanceView::mayHost()
{
    if (!m_loadError.isEmpty()) {
        if (loadLayout() && requery())
            m_bookmark = m_source.currentRid();
        if (!m_loadError.isEmpty()) {
            warn(m_loadError, this);
            return false;
        }
    }
    return true;
}

void MaintenanceView::afterHosted()
{
    if (m_mode == Mode::Browse)
        setFocus();
}

void MaintenanceView::setRecordSource(const QString &sql, const QVariantList &params)
{
    m_source.setSource(sql, params);
}

void MaintenanceView::clearRecordSource()
{
    m_source.clearSource();
}

bool MaintenanceView::requery()
{
    try {
        DbAccess db;
        m_source.requery(*db);
        m_loadError.clear();
    } catch (const db::DbError &e) {
        m_source.clearRows();
        m_loadError = e.text();
        if (isVisible())
            warn(e.text(), this);
        showCurrent();
        setBrowseMode(m_mode == Mode::Browse);
        return false;
    }
    showCurrent();
    setBrowseMode(m_mode == Mode::Browse);
    return true;
}

void MaintenanceView::showFirstRow()
{
    m_source.setIndex(0);
    m_bookmark = m_source.currentRid();
    showCurrent();
    setBrowseMode(m_mode == Mode::Browse);
}

QString MaintenanceView::keyOf(int index) const
{
    if (index < 0 || index >= m_source.count())
        return {};
    const db::Row &r = m_source.row(index);
    return r.has(m_keyField) ? r.text(m_keyField) : QString();
}

Values MaintenanceView::typedValues() const
{
    Values v;
    for (const auto &f : m_fields)
        v.insert(f.column, f.edit->text());
    v.insert(memberValues());
    return v;
}

Values MaintenanceView::storedValues() const
{
    Values v;
    for (const auto &f : m_fields)
        v.insert(f.column, f.display->text());
    return v;
}

void MaintenanceView::showCurrent()
{
    const bool has = m_source.hasCurrent() && m_mode != Mode::Adding;
    for (auto &f : m_fields) {
        if (!f.bound)
            continue;
        QString text;
        if (has && m_source.current().has(f.column)) {
            const QVariant v = m_source.current().value(f.column);
            if (!db::isNull(v))
                text = f.isNumber() ? plainNumber(db::readDouble(v)) : db::readText(v);
        }
        f.display->setText(text);
        f.edit->setText(text);
    }
    currentRowChanged();
}

void MaintenanceView::setBrowseMode(bool browse)
{
    setUpdatesEnabled(false);
    for (auto &f : m_fields) {
        f.edit->setVisible(!browse);
        if (f.spin)
            f.spin->setVisible(!browse);
        f.display->setVisible(browse);
    }
    m_btnSave->setEnabled(!browse);
    m_btnCancel->setEnabled(!browse);
    m_btnEdit->setEnabled(browse && m_source.hasCurrent());
    m_nav->setButtonEnabled(NavigationBar::Delete, browse && m_source.hasCurrent());
    modeChanged(browse);
    setUpdatesEnabled(true);
}

void MaintenanceView::startEdit()
{
    if (m_mode != Mode::Browse || !m_source.hasCurrent())
        return;
    m_bookmark = m_source.currentRid();
    m_mode = Mode::Editing;
    setBrowseMode(false);
    m_editStart = typedValues();
    if (!m_fields.isEmpty()) {
        m_fields.first().edit->setFocus();
        m_fields.first().edit->selectAll();
    }
}

void MaintenanceView::addRecord(bool fromKey)
{
    if (m_mode == Mode::Adding && fromKey)
        return;
    if (m_mode == Mode::Editing && !leaveEdit())
        return;
    if (!canAdd())
        return;
    m_mode = Mode::Adding;
    for (auto &f : m_fields) {
        f.display->clear();
        f.edit->clear();
    }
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
    if (wasAdding)
        m_source.moveToRid(m_bookmark);
    showCurrent();
    setBrowseMode(true);
    setFocus();
}

bool MaintenanceView::save()
{
    if (m_mode == Mode::Browse)
        return false;
    beforeCheck();
    const Values typed = typedValues();
    for (const QString &col : requiredFields()) {
        if (!typed.value(col).trimmed().isEmpty())
            continue;
        // A new row nothing was typed into is simply dropped.
        if (m_mode == Mode::Adding && typed == m_editStart) {
            cancel();
            return false;
        }
        warn(QStringLiteral("%1 must not be blank.").arg(captionOf(col)), this);
        for (auto &f : m_fields)
            if (f.column == col)
                f.edit->setFocus();
        return false;
    }
    const bool isNew = m_mode == Mode::Adding;
    qint64 rid = isNew ? -1 : m_source.currentRid();
    const Values row = rowValues(typed);
    if (const QString problem = checkRow(row, rid); !problem.isEmpty()) {
        warn(problem, this);
        return false;
    }

    const bool dosInside = writeBackInTransaction();
    bool dosWritten = false;
    if (state().compatible() && !dosInside) {
        bool adding = isNew;
        const QString err = writeDos(typed, storedValues(), adding);
        if (!err.isEmpty()) {
            warn(err, this);
            // A failure drops the edit; a value the DOS files cannot take
            // leaves it in the boxes to be corrected.
            if (isFailureText(err))
                cancel();
            return false;
        }
        dosWritten = true;
    }

    try {
        DbAccess db;
        db::Transaction t(*db);
        writeRow(*db, row, isNew, rid);
        if (dosInside && state().compatible()) {
            bool adding = isNew;
            if (const QString err = writeDos(typed, storedValues(), adding); !err.isEmpty()) {
                t.rollback();
                warn(err, this);
                return false;
            }
        }
        t.commit();
    } catch (const db::DbError &e) {
        QString text = e.text();
        if (dosWritten)
            text += QStringLiteral("\nThe record was not saved in the database, but the DOS files already hold the change.");
        warn(text, this);
        return false;
    }

    m_mode = Mode::Browse;
    requery();
    m_source.moveToRid(rid);
    showCurrent();
    setBrowseMode(true);
    setFocus();
    return true;
}

QString MaintenanceView::checkRow(const Values &row, qint64 rid)
{
    const bool isNew = rid < 0;
    QStringList checked;
    for (const auto &f : m_fields) {
        if (!row.contains(f.column))
            continue;
        checked << f.column.toUpper();
        const db::FieldDef *fd = f.bound ? m_def.field(f.column) : nullptr;
        const FieldType type = fd ? fd->type : f.type;
        const int size = fd ? fd->size : f.size;
        if (const QString p = checkValue(plainCaption(f.caption), type, size, row.value(f.column)); !p.isEmpty())
            return p;
    }
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const db::FieldDef *fd = m_def.field(it.key());
        if (!fd || checked.contains(it.key().toUpper()))
            continue;
        if (const QString p = checkValue(it.key(), fd->type, fd->size, it.value()); !p.isEmpty())
            return p;
    }
    try {
        DbAccess db;
        const QStringList key = uniqueKey();
        if (!key.isEmpty()) {
            QStringList conditions;
            QVariantList params;
            for (const QString &c : key) {
                conditions << quoted(c) + QStringLiteral(" = ?");
                params << storageValue(m_def.field(c), row.value(c));
            }
            params << rid;
            const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND rowid <> ?")
                                    .arg(quoted(m_table), conditions.join(QLatin1String(" AND ")));
            if (db->first(sql, params))
                return duplicateText(row);
        }
        if (const QString p = validateRow(row); !p.isEmpty())
            return p;
        // A trial write, undone at once: whatever else the table would refuse
        // is found before anything is written anywhere.
        db->begin();
        try {
            qint64 trialRid = rid;
            writeRow(*db, row, isNew, trialRid);
        } catch (const db::DbError &e) {
            db->rollback();
            return e.text();
        }
        db->rollback();
    } catch (const db::DbError &e) {
        return e.text();
    }
    return {};
}

QVariant MaintenanceView::storageValue(const db::FieldDef *def, const QString &text)
{
    if (!def)
        return text;
    if (!isNumberType(def->type)) {
        if (text.isEmpty() && !def->allowZeroLength)
            return QVariant();
        return text;
    }
    const auto v = entryNumber(text);
    if (!v)
        return QVariant();
    switch (def->type) {
    case FieldType::Byte:
    case FieldType::Integer:
    case FieldType::Long:
    case FieldType::AutoNumber: return qint64(std::llround(*v));
    default: return *v;
    }
}

void MaintenanceView::writeRow(db::Database &db, const Values &row, bool isNew, qint64 &rid)
{
    QStringList columns;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        const db::FieldDef *fd = m_def.field(it.key());
        if (!fd)
            continue;
        columns << quoted(fd->name);
        values << storageValue(fd, it.value());
    }
    if (isNew) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoted(m_table), columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))),
                values);
        rid = db.lastInsertId();
        return;
    }
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    values << rid;
    if (db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(quoted(m_table), sets.join(QLatin1String(", "))),
                values) == 0)
        throw db::DbError(3167, QStringLiteral("Record is deleted."));
}

void MaintenanceView::deleteRow(db::Database &db, qint64 rid)
{
    db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(m_table)), {rid});
}

void MaintenanceView::deleteCurrent()
{
    if (m_mode != Mode::Browse || !m_source.hasCurrent())
        return;
    if (!confirmDelete(this))
        return;
    const Values stored = storedValues();
    const qint64 rid = m_source.currentRid();
    const int index = m_source.index();
    const bool dosInside = writeBackInTransaction();
    bool dosWritten = false;
    if (state().compatible() && !dosInside) {
        if (const QString err = deleteDos(stored); !err.isEmpty()) {
            warn(err, this);
            return;
        }
        dosWritten = true;
    }
    try {
        DbAccess db;
        db::Transaction t(*db);
        deleteRow(*db, rid);
        if (dosInside && state().compatible()) {
            if (const QString err = deleteDos(stored); !err.isEmpty()) {
                t.rollback();
                warn(err, this);
                return;
            }
        }
        t.commit();
    } catch (const db::DbError &e) {
        QString text = e.text();
        if (dosWritten)
            text += QStringLiteral("\nThe record was not deleted from the database, but it is gone from the DOS files.");
        warn(text, this);
        requery();
        return;
    }
    afterDelete(index);
}

void MaintenanceView::afterDelete(int deletedIndex)
{
    requery();
    if (!m_source.isEmpty())
        goTo(deletedIndex == 0 ? 0 : deletedIndex - 1);
    setFocus();
}

bool MaintenanceView::leaveEdit()
{
    if (m_mode == Mode::Browse)
        return true;
    if (typedValues() == m_editStart) {
        cancel();
        return true;
    }
    return save();
}

void MaintenanceView::goTo(int index)
{
    m_source.setIndex(index);
    showCurrent();
    setBrowseMode(true);
}

void MaintenanceView::moveFirst()
{
    if (leaveEdit() && !m_source.isEmpty())
        goTo(0);
}

void MaintenanceView::moveLast()
{
    if (leaveEdit() && !m_source.isEmpty())
        goTo(m_source.count() - 1);
}

void MaintenanceView::movePrevious()
{
    if (leaveEdit() && !m_source.isEmpty())
        goTo(m_source.index() - 1);
}

void MaintenanceView::moveNext()
{
    if (leaveEdit() && !m_source.isEmpty())
        goTo(m_source.index() + 1);
}

void MaintenanceView::findRecord()
{
    QString text;
    if (!prompter().inputText(QStringLiteral("Find"), QStringLiteral("Find %1:").arg(captionOf(m_keyField)), &text, false, this))
        return;
    text = text.trimmed();
    if (text.isEmpty() || !leaveEdit())
        return;
    for (int i = 0; i < m_source.count(); ++i) {
        if (keyOf(i).startsWith(text, Qt::CaseInsensitive)) {
            goTo(i);
            return;
        }
    }
    warn(QStringLiteral("No record was found for \"%1\".").arg(text), this);
}

bool MaintenanceView::keyMap(const QKeyEvent *e, bool act)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool browse = m_mode == Mode::Browse;
    const int count = m_source.count();
    const bool onFirst = count == 0 || (m_mode != Mode::Adding && m_source.index() <= 0);
    const bool onLast = count == 0 || (m_mode != Mode::Adding && m_source.index() >= count - 1);
    switch (e->key()) {
    case Qt::Key_F2:
        if (!m_btnEdit->isEnabled())
            return false;
        if (act)
            startEdit();
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!browse || mods || count == 0)
            return false;
        if (act)
            e->key() == Qt::Key_Home ? moveFirst() : moveLast();
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const bool up = e->key() == Qt::Key_PageUp;
        if (up ? onFirst : onLast)
            return true;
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
        if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::ShiftModifier)) || count < 1 || !browse)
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
        if (keyMap(ke, false)) {
            ke->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (keyMap(ke, true) || memberKey(watched, ke))
            return true;
        break;
    }
    case QEvent::FocusIn:
        if (auto *le = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, le, [le] { le->selectAll(); });
        break;
    case QEvent::LayoutRequest:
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
    const QRect area = contentsRect();
    const QSize s = m_block->sizeHint().expandedTo(m_block->minimumSizeHint()).boundedTo(area.size());
    m_block->setGeometry(QRect(area.topLeft() + QPoint((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s));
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
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(178, 192, 210));
    g.setColorAt(1, QColor(132, 150, 176));
    p.fillRect(rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(128, 128, 128));
    if (m_filter->isVisible())
        p.drawRect(QRect(m_block->pos() + m_filter->pos() + QPoint(2, 2), m_filter->size()));
    p.drawRect(QRect(m_block->pos() + m_tab->pos() + QPoint(m_tabShadow, m_tabShadow), m_tab->size()));
}

} // namespace dk::viewkit
