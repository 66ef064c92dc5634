#pragma once

#include "shop/cost/JobCostStore.h"

#include <QAbstractTableModel>

namespace dk::cost {

// The job cost grid's rows: Id, Description, Qty, Non-Chrge, Chrg, Cost,
// % Mkup, Retail ("---" where a column does not apply to the row's kind).
class JobCostModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<JobCostRow> &rows);
    const QList<JobCostRow> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString money(double v);   // "$1,234.50"
    static QString number(double v);  // plain: "2600", "12.5"

private:
    QList<JobCostRow> m_rows;
};

} // namespace dk::cost
