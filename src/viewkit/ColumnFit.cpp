/*
 * Keeps a grid's columns fitted. A fitter owned by the grid refits when the viewport resizes, when
 * the column count changes, and when the model resets, changes layout, inserts rows or changes
 * data. Every visible column except the taker is sized to its contents, and the taker gets the
 * width left over, but never less than its heading's size hint.
 */
#include "ColumnFit.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace dk::viewkit {

namespace {

class ColumnFitter : public QObject {
public:
    ColumnFitter(QTableView *grid, int taker) : QObject(grid), m_grid(grid), m_taker(taker)
    {
        QHeaderView *h = grid->horizontalHeader();
        h->setStretchLastSection(false);
        grid->viewport()->installEventFilter(this);
        connect(h, &QHeaderView::sectionCountChanged, this, &ColumnFitter::schedule);
        watch(grid->model());
        schedule();
    }

    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            fit();
        return false;
    }

private:
    void watch(QAbstractItemModel *model)
    {
        if (!model)
            return;
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::schedule);
    }

    void schedule()
    {
        // Each change fits at once and again once the event loop runs, after the view has settled.
        // m_pending lets a burst of changes share one queued fit.
        if (!m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                fit();
            });
        }
        // Shown at once too, so that the first paint has its widths.
        fit();
    }

    void fit()
    {
        QAbstractItemModel *model = m_grid->model();
        // m_fitting stops re-entry, because resizing columns can resize the viewport and reach fit
        // again through the filter.
        if (!model || m_fitting)
            return;
        m_fitting = true;
        QHeaderView *h = m_grid->horizontalHeader();
        int used = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (c == m_taker || h->isSectionHidden(c))
                continue;
            m_grid->resizeColumnToContents(c);
            used += m_grid->columnWidth(c);
        }
        if (m_taker >= 0 && m_taker < model->columnCount()) {
            const int heading = h->sectionSizeHint(m_taker);
            // For example, a 500-pixel viewport with the other columns using 320 gives the taker
            // 180, unless its heading needs more; the columns then run wider than the viewport.
            m_grid->setColumnWidth(m_taker, qMax(heading, m_grid->viewport()->width() - used));
        }
        m_fitting = false;
    }

    QTableView *m_grid;
    int m_taker;
    bool m_pending = false;
    bool m_fitting = false;
};

} // namespace

void fitColumnsAround(QTableView *grid, int widthTaker)
{
    new ColumnFitter(grid, widthTaker);
}

} // namespace dk::viewkit
