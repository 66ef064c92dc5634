/*
 * A read-only table model over the rows of one SQL statement. setColumns fixes the grid columns
 * and parses one value format per column, and m_formats always stays index-parallel to m_columns.
 * setQuery fetches a database from the source callback at call time, runs the statement, and only
 * then resets the model with the new rows and keeps the statement for requery. cell maps a row and
 * grid column to a stored value, putting in the column's nullValue for Null. data formats that
 * value for display and aligns numeric formats to the right.
 */
#include "QueryGridModel.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/report/ReportError.h"

namespace dk::viewkit {

QueryGridModel::QueryGridModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void QueryGridModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    m_formats.clear();
    for (const GridColumn &c : m_columns) {
        // A format that cannot be parsed still adds an entry, so the format list never falls out
        // of step with the columns.
        try {
            m_formats << report::ValueFormat::parse(c.format);
        } catch (const report::ReportError &) {
            m_formats << report::ValueFormat(); // a format we cannot read shows the text
        }
    }
    endResetModel();
}

int QueryGridModel::columnOf(const QString &field) const
{
    // Returns the first column whose field matches ignoring case, or -1 when none does.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void QueryGridModel::setQuery(const QString &sql, const QVariantList &params)
{
    db::Database *db = m_source ? m_source() : nullptr;
    // An unset source and a closed database both throw before anything is reset.
    if (!db || !db->isOpen())
        throw db::DbError(db::err::General, QStringLiteral("The database is not open."));
    // The query runs before beginResetModel, so a throwing query leaves the rows, the statement
    // and the attached views untouched.
    db::Rows rows = db->query(sql, params);
    beginResetModel();
    m_sql = sql;
    m_params = params;
    m_rows = std::move(rows);
    endResetModel();
}

void QueryGridModel::requery()
{
    // With no kept statement there is nothing to rerun, and the model stays as it is.
    if (!m_sql.isEmpty())
        setQuery(m_sql, m_params);
}

void QueryGridModel::clear()
{
    beginResetModel();
    m_sql.clear();
    m_params.clear();
    m_rows.clear();
    endResetModel();
}

QVariant QueryGridModel::value(int row, const QString &field) const
{
    const int c = columnOf(field);
    // A field shown in the grid goes through cell, so its nullValue applies. Other fields are read
    // raw from the row and return an invalid value when the row lacks them.
    if (c >= 0)
        return cell(row, c);
    if (row < 0 || row >= m_rows.size())
        return {};
    const int at = m_rows[row].indexOf(field);
    return at >= 0 ? m_rows[row].value(at) : QVariant();
}

QVariant QueryGridModel::cell(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    const db::Row &r = m_rows[row];
    const int at = r.indexOf(m_columns[column].field);
    const QVariant v = at >= 0 ? r.value(at) : QVariant();
    // A Null takes the column's nullValue only when one is set; otherwise the Null itself is
    // returned.
    if (db::isNull(v) && m_columns[column].nullValue.isValid())
        return m_columns[column].nullValue;
    return v;
}

int QueryGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QueryGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // Display text is the formatted value. EditRole below returns the unformatted value.
        return m_formats[index.column()].format(cell(index.row(), index.column()));
    case Qt::EditRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter
                                   | (m_formats[index.column()].isNumeric() ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant QueryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal headers have content; vertical headers and out-of-range sections return an
    // invalid value.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter
                                   | (m_formats[section].isNumeric() ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

} // namespace dk::viewkit
