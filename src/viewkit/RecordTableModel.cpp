/*
 * Serves a grid's rows from a record source and sends each cell edit and removal through the
 * record editor. reload loads the editor's layout the first time after setColumns, then reads
 * either the first page of a paged source or every row; fetchMore appends the next page after the
 * last row held. setData and removeRecords pass every outcome to report(). A successful edit
 * patches the cached row, while a new record or a removal reads the rows again.
 */
#include "RecordTableModel.h"
#include "ProgramStores.h"

#include "shop/EntryText.h"

#include "platform/db/DbError.h"

namespace dk::viewkit {

RecordTableModel::RecordTableModel(const QString &table, const QString &keyField, QObject *parent)
    : QAbstractTableModel(parent), m_editor(table, keyField), m_source(sharedConnection())
{
    followProgramDos(m_editor);
}

void RecordTableModel::setColumns(const QList<TableColumn> &columns)
{
    // The editor's fields are rebuilt from the editable columns only, so a save checks just what
    // the grid can change; the layout is read again on the next reload.
    beginResetModel();
    m_columns = columns;
    m_editor.fields().clear();
    for (const TableColumn &c : columns)
        if (c.editable)
            m_editor.addField(shop::FieldRule{c.field, c.caption});
    m_layoutRead = false;
    endResetModel();
}

void RecordTableModel::setTable(const QStringList &keys, const QString &where, const QVariantList &params)
{
    m_source.setTable(m_editor.table(), keys, where, params);
}

void RecordTableModel::setQuery(const QString &sql, const QVariantList &params)
{
    m_source.setSource(sql, params);
}

Outcome RecordTableModel::reload()
{
    Outcome o;
    db::Rows rows;
    bool atEnd = true;
    try {
        m_source.withConnection([&](db::Database &db) {
            if (!m_layoutRead) {
                o = m_editor.loadLayout(db);
                m_layoutRead = o.ok();
                // A failed layout read ends the read with no rows; the model still resets, so the
                // grid then shows none.
                if (!o.ok())
                    return;
            }
            if (m_source.isPaged()) {
                // One row past a page is asked for: with m_pageSize 200, getting 201 rows means
                // more follow and the extra row is dropped, while 200 or fewer marks the end.
                rows = m_source.rowsAfter(db, nullptr, m_pageSize + 1);
                atEnd = rows.size() <= m_pageSize;
                if (!atEnd)
                    rows.removeLast();
            } else {
                rows = m_source.allRows(db);
            }
        });
    } catch (const db::DbError &e) {
        o = Outcome::failed(e);
    }
    beginResetModel();
    m_rows = rows;
    m_atEnd = atEnd;
    endResetModel();
    return o;
}

bool RecordTableModel::canFetchMore(const QModelIndex &parent) const
{
    // Only a paged source that already holds rows and has not reached its end fetches more; the
    // first page comes from reload.
    return !parent.isValid() && !m_atEnd && m_source.isPaged() && !m_rows.isEmpty();
}

void RecordTableModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    db::Rows more;
    try {
        const db::Row last = m_rows.last();
        m_source.withConnection([&](db::Database &db) { more = m_source.rowsAfter(db, &last, m_pageSize + 1); });
    } catch (const db::DbError &e) {
        // A failed page stops fetching until the next reload.
        m_atEnd = true;
        report(Outcome::failed(e));
        return;
    }
    m_atEnd = more.size() <= m_pageSize;
    if (!m_atEnd)
        more.removeLast();
    if (more.isEmpty())
        return;
    beginInsertRows({}, m_rows.size(), m_rows.size() + more.size() - 1);
    m_rows += more;
    endInsertRows();
}

qint64 RecordTableModel::ridAt(int row) const
{
    // -1 for a row out of range, the blank new row included, or for a row without an RID column.
    return row >= 0 && row < m_rows.size() && m_rows[row].has(QStringLiteral("RID")) ? m_rows[row].integer(QStringLiteral("RID")) : -1;
}

QString RecordTableModel::cellText(const db::Row &r, const TableColumn &c) const
{
    // A column's own text function comes first. After that a missing or null value reads empty, a
    // field the layout types as neither text nor memo reads as a plain number, and anything else,
    // an unknown field too, reads as text.
    if (c.text)
        return c.text(r);
    if (!r.has(c.field))
        return {};
    const QVariant v = r.value(c.field);
    if (db::isNull(v))
        return {};
    const db::FieldDef *fd = m_editor.tableDef().field(c.field);
    if (fd && fd->type != db::FieldType::Text && fd->type != db::FieldType::Memo)
        return shop::plainNumber(db::readDouble(v));
    return db::readText(v);
}

shop::Values RecordTableModel::valuesAt(int row) const
{
    shop::Values v;
    if (row < 0 || row >= m_rows.size())
        return v;
    for (const TableColumn &c : m_columns)
        v.insert(c.field, cellText(m_rows[row], c));
    return v;
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_newRow ? 1 : 0);
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return {};
    const TableColumn &c = m_columns[index.column()];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (isNewRow(index.row()) || index.row() >= m_rows.size())
        return QString();
    return cellText(m_rows[index.row()], c);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section < m_columns.size() ? m_columns[section].caption : QString();
    return isNewRow(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() < m_columns.size() && m_columns[index.column()].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

Outcome RecordTableModel::report(const Outcome &o)
{
    // Each outcome is kept; only a failure or refusal is signalled.
    m_last = o;
    if (!o.ok())
        emit outcome(o);
    return o;
}

bool RecordTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const bool isNew = isNewRow(row);
    const TableColumn &c = m_columns[index.column()];
    const QString text = value.toString();
    // An unchanged cell is not saved, so merely leaving it brings no refusal.
    if (!isNew && text == cellText(m_rows[row], c))
        return true;   // nothing changed
    const shop::Values stored = isNew ? shop::Values{} : valuesAt(row);
    shop::Values typed = stored;
    typed.insert(c.field, text);
    // Without rowValues only the edited field is written; with it, the hook decides the values
    // from the typed texts and whether the row is new.
    const shop::Values toStore = rowValues ? rowValues(typed, isNew) : shop::Values{{c.field, text}};
    qint64 rid = isNew ? -1 : ridAt(row);
    Outcome o;
    try {
        // A cell's save writes the one value typed; a grid's write-back
        // writes its DOS file from the table, never from the row as read.
        m_source.withConnection([&](db::Database &db) { o = m_editor.save(db, typed, toStore, stored, rid, std::nullopt); });
    } catch (const db::DbError &e) {
        o = Outcome::failed(e);
    }
    if (!report(o).ok())
        return false;
    if (isNew) {
        // A new record's place among the rows is not known here, so all rows are read again, with
        // the blank row still after them.
        reload();
        emit recordStored(-1);
        return true;
    }
    // The row as stored: the edited field takes its stored value.
    const db::Row &old = m_rows[row];
    QVariantList values = old.values();
    // indexOf gives -1 for a field the row lacks, and the cached row then keeps all its values.
    const int at = old.indexOf(c.field);
    if (at >= 0)
        values[at] = shop::RecordEditor::storageValue(m_editor.tableDef().field(c.field), text);
    QStringList names = old.names();
    m_rows[row] = db::Row(std::make_shared<const QStringList>(names), values);
    emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
    emit recordStored(row);
    return true;
}

Outcome RecordTableModel::removeRecords(const QList<int> &rows)
{
    QList<int> sorted;
    // Out-of-range and repeated row numbers are dropped; the rest keep their given order.
    for (int r : rows)
        if (r >= 0 && r < m_rows.size() && !sorted.contains(r))
            sorted << r;
    if (sorted.isEmpty())
        return Outcome::done();
    QList<qint64> rids;
    QList<shop::Values> stored;
    for (int r : sorted) {
        rids << ridAt(r);
        stored << valuesAt(r);
    }
    Outcome o;
    try {
        m_source.withConnection([&](db::Database &db) { o = m_editor.removeAll(db, rids, stored); });
    } catch (const db::DbError &e) {
        o = Outcome::failed(e);
    }
    report(o);
    // The rows are read again whatever the outcome, as the removal may have changed none or
    // several.
    reload();
    return o;
}

} // namespace dk::viewkit
