#pragma once

#include "shop/RecordEditor.h"
#include "shop/RecordSource.h"

#include "platform/Outcome.h"

#include <QAbstractTableModel>
#include <functional>

namespace dk::viewkit {

// One column of an editable grid: the row's field it shows, its heading,
// whether a cell of it may be edited, and how its value reads.
struct TableColumn {
    QString field;
    QString caption;
    bool editable = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The cell's text; by default the field as the views show it (numbers plain).
    std::function<QString(const db::Row &row)> text;
};

// An editable grid's rows over a record source: a table read a page at a
// time by key as the grid scrolls (setTable), or a statement read whole
// (setQuery). An edited cell goes through the record editor: the same
// checks, write and outcome as a record view's save, so a grid never stores
// what the record view would refuse. A refused or failed edit leaves the
// cell as it was and is reported through outcome(); nothing is shown here.
class RecordTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Reads on the program's shared connection (setConnection for another)
    // and keeps the DOS files in step in the program's DOS folder and mode
    // (the editor's writeBackContext).
    RecordTableModel(const QString &table, const QString &keyField, QObject *parent = nullptr);

    shop::RecordEditor &editor() { return m_editor; }
    void setColumns(const QList<TableColumn> &columns);
    void setTable(const QStringList &keys, const QString &where = {}, const QVariantList &params = {});
    void setQuery(const QString &sql, const QVariantList &params = {});
    void setConnection(shop::RecordSource::Connection c) { m_source.setConnection(std::move(c)); }
    void setPageSize(int rows) { m_pageSize = qMax(1, rows); }
    // A blank row after the last takes a new record.
    void setNewRow(bool on) { m_newRow = on; }
    // The row to store from an edited cell (default: that field alone).
    // typed: the record's texts with the edit; isNew: the blank row.
    std::function<shop::Values(const shop::Values &typed, bool isNew)> rowValues;

    // Reads the rows again (the editor's layout first, on the first read).
    Outcome reload();
    qint64 ridAt(int row) const;
    const db::Row &rowAt(int row) const { return m_rows.at(row); }
    bool isNewRow(int row) const { return m_newRow && row == m_rows.size(); }
    // The record texts of a row as its columns show them.
    shop::Values valuesAt(int row) const;
    // The records of the rows, through the editor, all or none.
    Outcome removeRecords(const QList<int> &rows);
    // The outcome of the last edit or removal.
    const Outcome &lastOutcome() const { return m_last; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // An edit or removal the editor refused or that failed; the grid's
    // owner shows it.
    void outcome(const dk::Outcome &outcome);
    // A cell's record was stored (row -1: a new record, the rows were read again).
    void recordStored(int row);

private:
    QString cellText(const db::Row &r, const TableColumn &c) const;
    Outcome report(const Outcome &o);

    shop::RecordEditor m_editor;
    shop::RecordSource m_source;
    QList<TableColumn> m_columns;
    db::Rows m_rows;
    bool m_atEnd = true;
    bool m_newRow = false;
    bool m_layoutRead = false;
    int m_pageSize = 200;
    Outcome m_last;
};

} // namespace dk::viewkit
