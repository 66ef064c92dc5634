#pragma once

#include <QString>
#include <QStringList>

// The names of SQL (tables, views, columns, indexes, triggers, the stored
// queries and links) as the database engine tells them apart: it folds the
// case of the ASCII letters alone, so "coût" and "COÛT", or "straße" and
// "STRASSE", are two names to it, and "Job" and "JOB" one. Every name the
// program compares, it compares so.
namespace dk::db {

// The name with its ASCII letters in capitals: one key for the names the
// engine takes as one.
QString sqlNameKey(QStringView name);
bool sameSqlName(QStringView a, QStringView b);
bool hasSqlName(const QStringList &names, QStringView name);
// Whether name begins with prefix, the case of ASCII letters aside.
bool sqlNameStartsWith(QStringView name, QStringView prefix);

// Whether the engine keeps the name for itself: its own tables (sqlite_...)
// and the lists its PRAGMA statements give as tables (pragma_...). A table,
// view or stored query under such a name stands in front of what the engine
// keeps there wherever the name is read.
bool engineKeepsName(QStringView name);
// Whether a thing of the schema of a file (type as the schema names it:
// "table", "index", ...) under a name the engine keeps is the engine's own:
// its counters and statistics, the indexes it makes for a table's keys.
bool isEnginesOwn(const QString &type, const QString &name, bool hasSql);
// Why a stored query or link may not take such a name, in words.
QString whyEngineKeepsName();

} // namespace dk::db
