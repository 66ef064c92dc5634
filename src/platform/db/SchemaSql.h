#pragma once

#include "TableDef.h"

#include <QString>
#include <QStringList>

namespace dk::db::schema_sql {

QString quoteIdent(const QString &name);

// Declaration of one column inside CREATE TABLE / ALTER TABLE ADD COLUMN.
// The constraints are named after the table and field so that a refusal can
// be reported by the field it concerns.
QString columnDdl(const QString &table, const FieldDef &f);
// The field's CHECK rules joined with AND, as a condition on a row ("" when
// it has none).
QString checkExpression(const QString &table, const FieldDef &f);
QString createTableDdl(const QString &physicalName, const QString &logicalName, const QList<FieldDef> &fields);

// SQLite index names are global: the index's own name is kept inside the
// physical one, together with its primary flag.
QString physicalIndexName(const QString &table, const IndexDef &ix);
bool parsePhysicalIndexName(const QString &table, const QString &physical, QString *name, bool *primary);
QString createIndexDdl(const QString &table, const IndexDef &ix);

QString defaultToSql(const FieldDef &f);
QString defaultFromSql(FieldType t, const QString &sqlDefault);

FieldType typeFromDeclared(const QString &declared, bool primaryKey, int *size);

// Splits the column list of a stored CREATE TABLE statement into the text of
// each column definition (table constraints are dropped).
QStringList columnDefinitions(const QString &createSql);
QString columnNameOf(const QString &columnDefinition);

} // namespace dk::db::schema_sql
