#pragma once

#include "platform/db/Row.h"
#include "platform/report/ValueFormat.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

namespace dk::db { class Database; }

namespace dk::viewkit {

// One column of a report view's grid: its caption, the field of the query it
// shows and how the value is written (a report value format: "date",
// "currency", "number:2", ...; empty for the text as stored).
struct GridColumn {
    QString caption;
    QString field;
    QString format;
    int width = 0;          // pixels; 0 fits the column to its contents
    QVariant nullValue;     // the value a Null stands for (none: Null shows empty)
};

// The read-only rows of one statement, as a view's grid shows them: the data
// source of a report view. The statement runs on the connection the source
// gives at the moment of the query, so a connection that is closed and
// reopened elsewhere is never held on to.
class QueryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Source = std::function<db::Database *()>;

    explicit QueryGridModel(QObject *parent = nullptr);

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    int columnOf(const QString &field) const;

    void setSource(Source source) { m_source = std::move(source); }

    // Runs the statement and shows its rows. Throws db::DbError when the
    // statement fails; the rows shown and the statement kept stay as they were.
    void setQuery(const QString &sql, const QVariantList &params = {});
    // Runs the kept statement again (the refresh of open views).
    void requery();
    void clear();
    QString sql() const { return m_sql; }
    QVariantList params() const { return m_params; }

    const db::Rows &rows() const { return m_rows; }
    // The stored value of a field of a row (Null stands in for its nullValue).
    QVariant value(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant cell(int row, int column) const;

    QList<GridColumn> m_columns;
    QList<report::ValueFormat> m_formats;
    Source m_source;
    QString m_sql;
    QVariantList m_params;
    db::Rows m_rows;
};

} // namespace dk::viewkit
