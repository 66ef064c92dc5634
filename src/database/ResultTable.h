#pragma once

#include "platform/db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace dk::db { class Database; }

namespace dk {

// A work table of a temporary report database: the rows a report view's
// grid and its report both read. A store defines the table once (its name
// and columns), makes it at the first build and refills it from its own
// typed rows at every build; the view only binds its grid to it.
//
//   const ResultTable kTable{"SUMSHIFT", {ResultTable::date("DATE"), ResultTable::text("EMPLID"), ...}};
//   kTable.create(result);
//   kTable.fill(result, rows, [](const SummaryRow &r) { return QVariantList{r.date, r.emplId, ...}; });
class ResultTable {
public:
    ResultTable(const QString &name, const QList<db::FieldDef> &columns, const QList<db::IndexDef> &indexes = {});

    // Column kinds of work tables: any text (empty allowed), a number, a
    // whole number and a date or time.
    static db::FieldDef text(const QString &name);
    static db::FieldDef number(const QString &name);
    static db::FieldDef whole(const QString &name);
    static db::FieldDef date(const QString &name);

    QString name() const { return m_def.name; }
    QStringList columnNames() const;
    const db::TableDef &definition() const { return m_def; }

    // Makes the empty table (the first build). A table of the same name made
    // before is dropped first, so a table whose columns change from one
    // build to the next is made again.
    void create(db::Database &result) const;
    // Replaces the table's rows by these, in one transaction: each gives one
    // value per column, in the order of the columns.
    void fill(db::Database &result, const QList<QVariantList> &rows) const;
    template <class Row, class ValuesOf>
    void fill(db::Database &result, const QList<Row> &rows, ValuesOf valuesOf) const
    {
        QList<QVariantList> values;
        values.reserve(rows.size());
        for (const Row &r : rows)
            values << valuesOf(r);
        fill(result, values);
    }

private:
    db::TableDef m_def;
};

} // namespace dk
