#include "RecordLayout.h"

#include "Database.h"
#include "SchemaSql.h"
#include "SqlNames.h"

namespace dk::db {

RecordLayout RecordLayout::of(Database &db, const QString &schema, const QString &table)
{
    RecordLayout l;
    const QString s = schema_sql::quoteIdent(schema);
    QVector<int> keys;
    for (const auto &c : db.query(QStringLiteral("PRAGMA ") + s + QStringLiteral(".table_xinfo(") + schema_sql::quoteIdent(table) +
                                  QStringLiteral(")"))) {
        const int column = int(l.names.size());
        // hidden: 2 a virtual generated column, 3 a stored one.
        const qint64 hidden = c.integer("hidden");
        l.names << c.text("name");
        l.types << c.text("type");
        l.required << (c.integer("notnull") != 0);
        l.generated << (hidden == 2 || hidden == 3);
        if (hidden != 2)
            l.record << column;
        if (c.integer("pk") > 0)
            keys << column;
    }
    if (l.names.isEmpty())
        throw DbError(err::General, QStringLiteral("The table %1 has no columns to read.").arg(table));
    // The engine's lists, by its PRAGMA statements: a table or view named
    // after their table-valued forms (pragma_table_list) cannot stand in
    // front of them.
    const auto listed = db.first(QStringLiteral("PRAGMA ") + s + QStringLiteral(".table_list(") + schema_sql::quoteIdent(table) + QStringLiteral(")"));
    l.withoutRowid = listed && listed->integer("wr") != 0;
    if (l.withoutRowid)
        return l;
    // A primary key that is not the row id has an index of its own.
    bool keyIndexed = false;
    for (const auto &ix : db.query(QStringLiteral("PRAGMA ") + s + QStringLiteral(".index_list(") + schema_sql::quoteIdent(table) + QStringLiteral(")")))
        keyIndexed = keyIndexed || ix.text("origin") == QLatin1String("pk");
    if (keys.size() == 1 && !keyIndexed)
        l.rowidColumn = keys.first();
    if (l.rowidColumn >= 0) {
        l.rowid = schema_sql::quoteIdent(l.names.at(l.rowidColumn));
        return l;
    }
    for (const char *name : {"rowid", "_rowid_", "oid"})
        if (!hasSqlName(l.names, QString::fromLatin1(name))) {
            l.rowid = schema_sql::quoteIdent(QLatin1String(name));
            break;
        }
    return l;
}

} // namespace dk::db
