#pragma once

#include "PivotEngine.h"

#include <QAbstractTableModel>
#include <QFont>

namespace dk::productivity {

// The computed pivot as a table: one column per row field with the row
// headings (a member shows on the first row of its group only), then one
// column per column heading and measure. A crossing without data shows
// "N/A"; hours show with two decimals.
class PivotTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PivotTableModel(QObject *parent = nullptr);

    void setTable(const PivotTable &table);
    const PivotTable &table() const { return m_table; }

    int labelColumns() const;
    // The texts of one row as shown (headings, then values).
    QStringList rowTexts(int row) const;
    QStringList headerTexts() const;
    static QString valueText(const std::optional<double> &v);
    // What data() gives a cell: its text, and whether it is bold (every
    // cell of a subtotal or total row or column).
    QString cellText(int row, int column) const;
    bool isBold(int row, int column) const;
    // The cell's text with every digit made a 0 (how wide it is where the
    // digits are alike), worked out without formatting a value where its
    // size tells the shape.
    QString cellShape(int row, int column) const;
    static QString valueShape(const std::optional<double> &v);
    static QString digitsAsZeros(QString text);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString heading(int row, int level) const;

    PivotTable m_table;
    mutable struct {
        QFont plain, bold;
    } m_bold;
};

} // namespace dk::productivity
