/*
 * Holds one result row as a shared list of field names beside its own list of values, matched by
 * position. Fields are read by position or by name. The typed readers go through the name lookup
 * that throws, then through the conversions of Values.h.
 */
#pragma once

#include "Values.h"

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

namespace dk::db {

// One result row; fields are found by name without regard to case.
class Row {
public:
    Row() = default;
    // Value i belongs to name i; the names list is shared, so rows of one result can all point at
    // one list.
    Row(std::shared_ptr<const QStringList> names, QVariantList values)
        : m_names(std::move(names)), m_values(std::move(values)) {}

    int size() const { return m_values.size(); }
    int indexOf(const QString &name) const;
    bool has(const QString &name) const { return indexOf(name) >= 0; }
    // An index out of range gives an invalid QVariant rather than throwing, as QList::value does.
    QVariant value(int i) const { return m_values.value(i); }
    QVariant value(const QString &name) const; // throws DbError when the field is unknown
    QVariant operator[](const QString &name) const { return value(name); }
    // A default-constructed row has no names list: name() gives "" and names() an empty list.
    QString name(int i) const { return m_names ? m_names->value(i) : QString(); }
    QStringList names() const { return m_names ? *m_names : QStringList(); }
    const QVariantList &values() const { return m_values; }

    // Each typed reader throws DbError for an unknown field before any conversion is tried.
    QString text(const QString &name) const { return readText(value(name)); }
    double number(const QString &name) const { return readDouble(value(name)); }
    qint64 integer(const QString &name) const { return readLong(value(name)); }
    bool flag(const QString &name) const { return readBool(value(name)); }
    QDateTime dateTime(const QString &name) const { return readDateTime(value(name)); }
    QDate date(const QString &name) const { return readDate(value(name)); }
    QTime time(const QString &name) const { return readTime(value(name)); }
    // An unknown field throws here rather than reading as Null.
    bool isNull(const QString &name) const { return dk::db::isNull(value(name)); }

private:
    std::shared_ptr<const QStringList> m_names;
    QVariantList m_values;
};

using Rows = QVector<Row>;

} // namespace dk::db
