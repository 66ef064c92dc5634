#include "FileViewCheck.h"

#include "DbError.h"
#include "EngineDefences.h"
#include "SchemaSql.h"
#include "SqlNames.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>

#include <sqlite3.h>

namespace dk::db {

using schema_sql::quoteIdent;

namespace {

// A name a view on the live connection finds, as it stands in for it on
// the scratch.
struct StandIn {
    QString name;
    bool virtualTable = false;
    QStringList columns;
};

// Runs one statement with text values bound; each row's first column goes
// to row. The engine's words when it fails, else "".
QString run(sqlite3 *s, const QString &sql, const QStringList &values = {}, bool step = true,
            const std::function<void(sqlite3_stmt *)> &row = {})
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(s, text.constData(), int(text.size()), &st, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
        const QByteArray v = values[i].toUtf8();
        rc = sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    if (rc == SQLITE_OK && step && st) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (row)
                row(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    const QString why = rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(s));
    sqlite3_finalize(st);
    return why;
}

QString textOf(sqlite3_stmt *st, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, column)), sqlite3_column_bytes(st, column));
}

// The engine's own name for the table that holds a schema's schema: the
// scratch has its own.
bool isSchemaTable(const QString &name)
{
    return sameSqlName(name, u"sqlite_schema") || sameSqlName(name, u"sqlite_temp_schema");
}

// What a view on the live connection finds by a name alone: the
// connection's own tables and views (its links and stored queries) first,
// then the file's, each name as the engine tells names apart. The lists
// are the engine's, read by its PRAGMA statements, which no name a file or
// a stored query takes can stand in front of (their table-valued forms,
// pragma_table_list and the like, a table or view of that name can). The
// name the query is being made under is left for it; a view whose columns
// the engine cannot tell (one it refuses) stands nowhere, as it can be read
// nowhere.
QList<StandIn> namesFound(sqlite3 *live, const QString &except)
{
    QList<StandIn> found;
    QSet<QString> taken{sqlNameKey(except)};
    for (const QString &schema : {QStringLiteral("temp"), QStringLiteral("main")}) {
        QList<StandIn> here;
        // schema, name, type, ncol, wr, strict
        run(live, QStringLiteral("PRAGMA %1.table_list").arg(schema), {}, true, [&](sqlite3_stmt *st) {
            const QString name = textOf(st, 1);
            if (isSchemaTable(name) || taken.contains(sqlNameKey(name)))
                return;
            taken.insert(sqlNameKey(name));
            here.append({name, textOf(st, 2) == QLatin1String("virtual"), {}});
        });
        for (StandIn &s : here) {
            // cid, name, type, notnull, dflt_value, pk, hidden
            if (!s.virtualTable &&
                (!run(live, QStringLiteral("PRAGMA %1.table_xinfo(%2)").arg(schema, quoteIdent(s.name)), {}, true,
                      [&](sqlite3_stmt *st) { s.columns << quoteIdent(textOf(st, 1)); })
                      .isEmpty() ||
                 s.columns.isEmpty()))
                continue;
            found << s;
        }
    }
    return found;
}

// Makes a table of the scratch under a name the engine keeps for its own
// (the file's counters, its statistics: sqlite_sequence, sqlite_stat1),
// which only a writable schema takes: defensive mode is lifted for the one
// statement, the program's own text, and is on again before anything else
// is prepared there. The engine's words when it fails, else "".
QString makeEngineTable(sqlite3 *s, const QString &create)
{
    int defensive = 1;
    int writable = 0;
    QString why;
    if (sqlite3_db_config(s, SQLITE_DBCONFIG_DEFENSIVE, 0, &defensive) != SQLITE_OK ||
        sqlite3_db_config(s, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, &writable) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(s));
    else
        why = run(s, create);
    if (sqlite3_db_config(s, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, &writable) != SQLITE_OK ||
        sqlite3_db_config(s, SQLITE_DBCONFIG_DEFENSIVE, 1, &defensive) != SQLITE_OK || writable != 0 || defensive != 1)
        return QStringLiteral("its defences could not be put back on");
    return why;
}

struct Scratch {
    sqlite3 *s = nullptr;
    ~Scratch() { sqlite3_close_v2(s); }
};

} // namespace

bool enginePrepares(sqlite3 *s, const QString &sql)
{
    return run(s, sql, {}, false).isEmpty();
}

QString whyNoViewOfTheFile(sqlite3 *live, const QString &name, const QString &sql)
{
    if (!live)
        return QStringLiteral("the database engine cannot check it");
    Scratch scratch;
    if (sqlite3_open_v2(":memory:", &scratch.s, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return QStringLiteral("the database engine cannot check it (%1)").arg(QString::fromUtf8(sqlite3_errmsg(scratch.s)));
    try {
        turnOnEngineDefences(scratch.s, QStringLiteral("a scratch database in memory"));
    } catch (const DbError &e) {
        return e.description();
    }
    for (const StandIn &in : namesFound(live, name)) {
        // A virtual table stands in for one, of a module the engine marks
        // not harmless, as it marks every module a file can make a table of
        // (full-text, r-tree): a view reads neither. Where the stand-in
        // cannot be made, the name stands nowhere, and is refused too.
        if (in.virtualTable) {
            run(scratch.s, QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5vocab(\"dk none\", row)").arg(quoteIdent(in.name)));
            continue;
        }
        const QString create = QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdent(in.name), in.columns.join(u','));
        if (const QString why = sqlNameStartsWith(in.name, u"sqlite_") ? makeEngineTable(scratch.s, create) : run(scratch.s, create); !why.isEmpty())
            return QStringLiteral("the database engine cannot check it (%1)").arg(why);
    }
    const QString view = quoteIdent(name);
    if (QString why = run(scratch.s, QStringLiteral("CREATE VIEW %1 AS %2").arg(view, sql)); !why.isEmpty())
        return why;
    return run(scratch.s, QStringLiteral("SELECT * FROM %1").arg(view), {}, false);
}

} // namespace dk::db
