/*
 * Sets up a report's read-only, row-selecting grid over a QueryGridModel it owns, and sizes its
 * columns from the model's column definitions.
 */
#include "ReportGrid.h"
#include "QueryGridModel.h"

#include <QHeaderView>

namespace dk::viewkit {

ReportGrid::ReportGrid(QWidget *parent) : QTableView(parent), m_model(new QueryGridModel(this))
{
    setObjectName(QStringLiteral("grdView"));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::AlternateBase, evenRowColour());
    setPalette(pal);
    setSortingEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->setVisible(false);
    // Each row is one line of the font tall plus 6 pixels: at a font height of 16, rows are 22
    // pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // After each model reset, columns with no width of their own fit their new contents; set
    // widths are applied only by applyColumnWidths.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (m_model->columns().at(c).width <= 0)
                resizeColumnToContents(c);
    });
}

void ReportGrid::applyColumnWidths()
{
    const auto &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c) {
        if (cols[c].width > 0)
            setColumnWidth(c, cols[c].width);
        else
            resizeColumnToContents(c);
    }
}

} // namespace dk::viewkit
