/*
 * Eight fixed columns over a list of JobCostRow. setRows() swaps the whole list under a model
 * reset, and data() formats each cell on demand from the row's fields, aligning the figure columns
 * to the right.
 */
#include "JobCostModel.h"

#include <QLocale>

namespace dk::cost {

namespace {
const char *const kCaptions[] = {"Id", "Description", "Qty", "Non-Chrge", "Chrg", "Cost", "% Mkup", "Retail"};
const QString kNone = QStringLiteral("---");
} // namespace

QString JobCostModel::money(double v)
{
    // US English currency with two decimals: 1234.5 becomes "$1,234.50".
    return QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(v, QStringLiteral("$"), 2);
}

QString JobCostModel::number(double v)
{
    // The C locale with 'g' and 15 significant digits gives no group separators and no trailing
    // zeros.
    return QLocale::c().toString(v, 'g', 15);
}

void JobCostModel::setRows(const QList<JobCostRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int JobCostModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int JobCostModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant JobCostModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const JobCostRow &r = m_rows[index.row()];
    // Columns 2 to 7 hold figures and align right; Id and Description align left.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case 0: return r.key;
    case 1: return r.descr;
    // A missing quantity, or a row that is not labour, shows "---"; a missing markup or retail
    // shows an empty cell instead.
    case 2: return r.qty ? number(*r.qty) : kNone;
    case 3: return r.labour ? hoursText(r.nonChargeableMinutes) : kNone;
    case 4: return r.labour ? hoursText(r.chargeableMinutes) : kNone;
    case 5: return money(r.cost);
    case 6: return r.pct ? number(*r.pct) : QString();
    case 7: return r.retail ? money(*r.retail) : QString();
    default: return {};
    }
}

QVariant JobCostModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 8)
        return QString::fromLatin1(kCaptions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace dk::cost
