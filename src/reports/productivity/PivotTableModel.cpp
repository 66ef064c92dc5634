#include "PivotTableModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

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
    const double x = std::abs(*v) < 0.005 ? 0.0 : *v;
    return QString::number(x, 'f', 2);
}

QString PivotTableModel::heading(int row, int level) const
{
    const PivotHeading &h = m_table.rows.at(row);
    const QString text = h.label(level);
    if (h.kind != PivotHeading::Kind::Detail || row == 0)
        return text;
    // A member repeats only where its group begins.
    const PivotHeading &prev = m_table.rows.at(row - 1);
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

QVariant PivotTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row();
    const int c = index.column();
    const int labels = labelColumns();
    const PivotHeading &h = m_table.rows.at(r);
    switch (role) {
    case Qt::DisplayRole:
        if (c < labels)
            return m_table.rowFields.isEmpty() ? h.label(0) : heading(r, c);
        return valueText(m_table.dataValue(r, c - labels));
    case Qt::TextAlignmentRole:
        return c < labels ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        if (h.kind != PivotHeading::Kind::Detail
            || (c >= labels && m_table.columns.value((c - labels) / qMax(1, int(m_table.measures.size()))).kind != PivotHeading::Kind::Detail)) {
            QFont f;
            f.setBold(true);
            return f;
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
    if (orientation == Qt::Vertical)
        return section + 1;
    const int labels = labelColumns();
    if (section < labels)
        return m_table.rowFields.value(section);
    return m_table.dataColumnCaption(section - labels);
}

} // namespace dk::productivity
