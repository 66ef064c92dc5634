/*
 * Presents a computed PivotTable as a flat Qt table model: label columns for the row fields (at
 * least one), then the table's data columns. setTable resets the whole model. cellText, isBold and
 * headerData give what views show. cellShape gives a digits-as-zeros form of a cell, which
 * PivotTableView uses to size columns without measuring every cell. The bold font is cached in
 * m_bold and rebuilt when the default font changes.
 */
#include "PivotTableModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <cmath>

namespace dk::productivity {

PivotTableModel::PivotTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void PivotTableModel::setTable(const PivotTable &table)
{
    beginResetModel();
    m_table = table;
    endResetModel();
}

int PivotTableModel::labelColumns() const
{
    // With no row fields there is still one label column, which shows each row's label(0).
    return qMax(1, int(m_table.rowFields.size()));
}

int PivotTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int PivotTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || m_table.isEmpty() ? 0 : labelColumns() + m_table.dataColumnCount();
}

QString PivotTableModel::valueText(const std::optional<double> &v)
{
    if (!v)
        return QStringLiteral("N/A");
    // Values smaller than 0.005 either way show as 0.00, so a tiny negative value never shows as
    // "-0.00".
    const double x = std::abs(*v) < 0.005 ? 0.0 : *v;
    return QString::number(x, 'f', 2);
}

QString PivotTableModel::digitsAsZeros(QString text)
{
    for (QChar &c : text)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            c = QLatin1Char('0');
    return text;
}

QString PivotTableModel::valueShape(const std::optional<double> &v)
{
    if (v) {
        const double x = std::abs(*v) < 0.005 ? 0.0 : *v;
        const double a = std::abs(x);
        // Two decimals of a value whose fraction cannot round up into the
        // next whole number: the whole part's digits, a point, two zeros
        // (and the sign: the value is 0.01 or more).
        if (a < 1e15 && a - std::floor(a) < 0.99) {
            int digits = 1;
            // Counts the whole part's digits: 123 gives 123 → 12 → 1, so 3 digits.
            for (qint64 whole = qint64(a); whole >= 10; whole /= 10)
                ++digits;
            const int sign = x < 0 ? 1 : 0;
            QString shape(sign + digits + 3, QLatin1Char('0'));
            if (sign)
                shape[0] = QLatin1Char('-');
            shape[sign + digits] = QLatin1Char('.');
            return shape;
        }
    }
    return digitsAsZeros(valueText(v));
}

QString PivotTableModel::cellShape(int row, int column) const
{
    const int labels = labelColumns();
    if (column < labels)
        return digitsAsZeros(cellText(row, column));
    return valueShape(m_table.dataValue(row, column - labels));
}

QString PivotTableModel::heading(int row, int level) const
{
    const PivotHeading &h = m_table.rows.at(row);
    const QString text = h.label(level);
    // Subtotal and total rows, and the first row, always show their label.
    if (h.kind != PivotHeading::Kind::Detail || row == 0)
        return text;
    // A member repeats only where its group begins.
    const PivotHeading &prev = m_table.rows.at(row - 1);
    // The members up to and including this level must match. After (Sales, Ann), the row (Sales,
    // Bob) leaves Sales blank but shows Bob.
    if (prev.kind == PivotHeading::Kind::Detail && prev.members.mid(0, level + 1) == h.members.mid(0, level + 1))
        return QString();
    return text;
}

QStringList PivotTableModel::rowTexts(int row) const
{
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << data(index(row, c)).toString();
    return out;
}

QStringList PivotTableModel::headerTexts() const
{
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << headerData(c, Qt::Horizontal).toString();
    return out;
}

QString PivotTableModel::cellText(int row, int column) const
{
    const int labels = labelColumns();
    if (column < labels)
        return m_table.rowFields.isEmpty() ? m_table.rows.at(row).label(0) : heading(row, column);
    return valueText(m_table.dataValue(row, column - labels));
}

bool PivotTableModel::isBold(int row, int column) const
{
    const int labels = labelColumns();
    // A data column's heading is its index divided by the number of measures; qMax keeps the
    // division by at least 1 when there are no measures.
    return m_table.rows.at(row).kind != PivotHeading::Kind::Detail
        || (column >= labels
            && m_table.columns.value((column - labels) / qMax(1, int(m_table.measures.size()))).kind != PivotHeading::Kind::Detail);
}

QVariant PivotTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    const PivotHeading &h = m_table.rows.at(r);
    switch (role) {
    case Qt::DisplayRole:
        return cellText(r, c);
    case Qt::TextAlignmentRole:
        return c < labelColumns() ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (isBold(r, c)) {
            // One bold font while the program's font stays, so that its
            // glyphs are found once rather than for every cell painted.
            const QFont plain;
            if (m_bold.plain != plain) {
                m_bold.plain = plain;
                m_bold.bold = plain;
                m_bold.bold.setBold(true);
            }
            return m_bold.bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (h.kind == PivotHeading::Kind::Total)
            return QBrush(QColor(0xd9, 0xe1, 0xee));
        if (h.kind == PivotHeading::Kind::Subtotal)
            return QBrush(QColor(0xec, 0xf0, 0xf6));
        return {};
    default:
        return {};
    }
}

QVariant PivotTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Rows are numbered from 1 in the vertical header.
    if (orientation == Qt::Vertical)
        return section + 1;
    const int labels = labelColumns();
    if (section < labels)
        return m_table.rowFields.value(section);
    return m_table.dataColumnCaption(section - labels);
}

} // namespace dk::productivity
