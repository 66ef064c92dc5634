#pragma once

#include <QColor>
#include <QTableView>

namespace dk::viewkit {

class QueryGridModel;

// The read-only grid of a report view over its own query model: whole rows
// are selected, nothing is edited, and every second row is pale yellow.
class ReportGrid : public QTableView {
    Q_OBJECT
public:
    explicit ReportGrid(QWidget *parent = nullptr);

    static QColor evenRowColour() { return QColor(255, 255, 200); }

    QueryGridModel *gridModel() const { return m_model; }
    // Gives the columns the widths their definitions ask for; columns
    // without a width fit their contents.
    void applyColumnWidths();

private:
    QueryGridModel *m_model;
};

} // namespace dk::viewkit
