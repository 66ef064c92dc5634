#pragma once

#include <QTableView>

namespace dk::productivity {

// The pivot's table. Fitting a column to its contents asks the item
// delegate for one cell of each text shape (the text with its digits
// alike) and font among the rows the table view measures, rather than for
// every cell: where the font's ten digits share one advance, texts of one
// shape are equally wide, so the widest cell, and the width, are the same.
// A pivot of a few hundred rows has thousands of cells per column shape.
class PivotTableView : public QTableView {
    Q_OBJECT
public:
    explicit PivotTableView(QWidget *parent = nullptr);

    int sizeHintForColumn(int column) const override;

private:
    // The rows the table view measures to fit a column: those on screen,
    // then alternately above and below, up to the header's precision.
    QList<int> measuredRows() const;
};

} // namespace dk::productivity
