/*
 * Builds and runs the single SQL query that fetches a report's rows. Connection picks one database
 * for the template's data files: a connection the program already keeps open, or one it opens
 * itself. It attaches every other file under a numbered alias and detaches them when destroyed, so
 * it must outlive the query. Builder reads each table's stored columns and turns field references
 * into quoted alias.column expressions and the FROM and JOIN clause. runReportQuery joins these
 * with the selection formula's WHERE and the group and sort ORDER BY, and collects every row.
 */
#include "ReportQuery.h"
#include "ReportError.h"
#include "SelectionFormula.h"

#include "platform/db/Database.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlNames.h"

#include <QFileInfo>
#include <memory>

namespace dk::report {

using db::schema_sql::quoteIdent;

namespace {

QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The connection a report runs on, with the other data files attached for
// the length of the run.
class Connection {
public:
    Connection(const ReportTemplate &t, const ReportSources &s)
    {
        // tableFiles is matched to tables by index, one data file per table.
        if (s.tableFiles.size() != t.tables.size())
            throw ReportError(err::DataFile, QStringLiteral("The report has %1 tables but %2 data files were given.")
                                                 .arg(t.tables.size())
                                                 .arg(s.tableFiles.size()));
        QStringList files;
        // Files are compared by absolute path, so tables in the same file share one connection or
        // alias. With tables in a.db, a.db and b.db, b.db is attached as dk_report_1.
        for (const QString &f : s.tableFiles)
            if (!files.contains(absolute(f)))
                files << absolute(f);
        // A connection the program keeps open is preferred as the main one:
        // its temporary queries are visible only there.
        QString main = files.first();
        for (const QString &f : files)
            if (s.openConnections.contains(f)) {
                main = f;
                break;
            }
        // value() gives null for a file with no open connection; only then is a database opened
        // and owned here.
        m_db = s.openConnections.value(main);
        if (!m_db) {
            m_owned = openFile(main);
            m_db = m_owned.get();
        }
        // The main file maps to an empty schema, so its tables are named without a qualifier.
        m_schema.insert(main, QString());
        int n = 0;
        for (const QString &f : files) {
            if (f == main)
                continue;
            if (!QFileInfo(f).isFile())
                throw missing(f);
            // Aliases are numbered from 1 in the order the files were first named.
            const QString alias = QStringLiteral("dk_report_%1").arg(++n);
            try {
                m_db->attach(f, alias);
            } catch (const db::DbError &e) {
                throw ReportError(err::DataFile,
                                  QStringLiteral("The report's data file \"%1\" cannot be opened: %2").arg(f, e.text()));
            }
            // An alias is recorded only after its attach succeeds, so the destructor detaches only
            // files that were attached.
            m_attached << alias;
            m_schema.insert(f, alias);
        }
    }

    ~Connection()
    {
        // Detach errors are swallowed so that destruction, including unwinding after a failed run,
        // never throws.
        for (const QString &a : m_attached) {
            try {
                m_db->detach(a);
            } catch (...) {
            }
        }
    }

    db::Database &db() { return *m_db; }
    // A file that was never registered also yields an empty schema, so it is read as the main
    // file.
    QString schemaOf(const QString &file) const { return m_schema.value(absolute(file)); }

private:
    static ReportError missing(const QString &f)
    {
        return ReportError(err::DataFile, QStringLiteral("The report's data file \"%1\" was not found.").arg(f));
    }

    static std::unique_ptr<db::Database> openFile(const QString &f)
    {
        // Checking first gives the "not found" message rather than the engine's error.
        if (!QFileInfo(f).isFile())
            throw missing(f);
        try {
            // No connection the program keeps is open on the report's
            // files (a report database of its own): the report opens one.
            return db::Database::open(f);
        } catch (const db::DbError &e) {
            throw ReportError(err::DataFile, QStringLiteral("The report's data file \"%1\" cannot be opened: %2").arg(f, e.text()));
        }
    }

    std::unique_ptr<db::Database> m_owned;
    db::Database *m_db = nullptr;
    QStringList m_attached;
    QHash<QString, QString> m_schema;
};

// One entry per template table, in the template's table order.
struct TableInfo {
    QString from;                       // schema-qualified table, quoted
    QHash<QString, QString> columns;    // the name's key (SqlNames.h) -> stored name
};

class Builder {
public:
    Builder(const ReportTemplate &t, const ReportSources &s, Connection &c) : t(t)
    {
        for (int i = 0; i < t.tables.size(); ++i) {
            const ReportTable &ts = t.tables[i];
            const QString file = s.tableFiles[i];
            const QString schema = c.schemaOf(file);
            TableInfo info;
            db::Rows cols;
            try {
                // The engine's list, by its PRAGMA statement, which no name in
                // a file can stand in front of.
                cols = c.db().query(QStringLiteral("PRAGMA %1table_info(%2)")
                                        .arg(schema.isEmpty() ? QString() : quoteIdent(schema) + QLatin1Char('.'), quoteIdent(ts.table)));
            } catch (const db::DbError &e) {
                throw ReportError(err::Database, e.text());
            }
            // table_info returns no rows for a table that is not in the file.
            if (cols.isEmpty())
                throw ReportError(err::DataFile, QStringLiteral("The report's table \"%1\" is not in the data file \"%2\".")
                                                     .arg(ts.table, file));
            // Column 1 of table_info is the column name. It is keyed by sqlNameKey so that a field
            // written in another form still finds its column, and the name as stored is what gets
            // quoted.
            for (const db::Row &r : cols)
                info.columns.insert(db::sqlNameKey(r.value(1).toString()), r.value(1).toString());
            // For a table in an attached file this reads schema.table AS alias, each part quoted;
            // later clauses refer to the table only by its alias.
            info.from = (schema.isEmpty() ? QString() : quoteIdent(schema) + QLatin1Char('.')) + quoteIdent(ts.table)
                      + QStringLiteral(" AS ") + quoteIdent(ts.alias);
            m_tables << info;
        }
    }

    // `where` names the part of the template the reference came from, and is used only in the
    // error message.
    QString column(const FieldRef &f, const QString &where) const
    {
        const int i = t.tableIndex(f.table);
        if (i < 0)
            throw ReportError(err::UnknownField,
                              QStringLiteral("The report has no table \"%1\" (%2 %3).").arg(f.table, where, f.text()));
        const auto it = m_tables[i].columns.constFind(db::sqlNameKey(f.field));
        if (it == m_tables[i].columns.constEnd())
            throw ReportError(err::UnknownField, QStringLiteral("The report has no field %1 (%2): table \"%3\" has no field \"%4\".")
                                                     .arg(f.text(), where, t.tables[i].table, f.field));
        // Uses the table's alias, to match the AS in from().
        return quoteIdent(t.tables[i].alias) + QLatin1Char('.') + quoteIdent(*it);
    }

    QString from() const
    {
        // The first table is the base. Each later one is joined to everything before it, with an
        // inner join unless the template says left or cross.
        QString sql = m_tables[0].from;
        for (int i = 1; i < t.tables.size(); ++i) {
            const ReportTable &ts = t.tables[i];
            switch (ts.join) {
            case ReportTable::Join::Left: sql += QStringLiteral(" LEFT JOIN "); break;
            case ReportTable::Join::Cross: sql += QStringLiteral(" CROSS JOIN "); break;
            default: sql += QStringLiteral(" INNER JOIN "); break;
            }
            sql += m_tables[i].from;
            QStringList on;
            // Each pair of fields must be equal, and all pairs are joined by AND; with no pairs
            // there is no ON clause.
            for (const auto &p : ts.on)
                on << column(p.first, QStringLiteral("join")) + QStringLiteral(" = ") + column(p.second, QStringLiteral("join"));
            if (!on.isEmpty())
                sql += QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
        return sql;
    }

private:
    const ReportTemplate &t;
    QList<TableInfo> m_tables;
};

} // namespace

ReportData runReportQuery(const ReportTemplate &t, const ReportSources &sources, const SelectionFormula &selection,
                          const QList<SortKey> &sort)
{
    Connection conn(t, sources);
    Builder b(t, sources, conn);

    ReportData data;
    // Columns are selected in the order of data.fields, so value i of every row belongs to
    // fields[i].
    data.fields = t.fieldsUsed();
    QStringList select;
    for (const FieldRef &f : data.fields)
        select << b.column(f, QStringLiteral("template"));
    // With no fields the query still returns one column for each matching row, so the number of
    // rows holds.
    if (select.isEmpty())
        select << QStringLiteral("1");

    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + b.from();
    QVariantList params;
    // The selection formula resolves fields through the same column() lookup and binds its values
    // as parameters, not as text in the SQL.
    const QString where = selection.toSql([&](const FieldRef &f) { return b.column(f, QStringLiteral("selection formula")); },
                                          &params);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    QStringList order;
    // Group fields come before the sort keys, in template order, so the rows of one group come out
    // together.
    for (const GroupDef &g : t.groups)
        order << b.column(g.field, QStringLiteral("group")) + (g.descending ? QStringLiteral(" DESC") : QString());
    for (const SortKey &s : sort)
        order << b.column(s.field, QStringLiteral("sort field")) + (s.descending ? QStringLiteral(" DESC") : QString());
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));

    try {
        conn.db().forEach(sql, params, [&](const db::Row &r) {
            // Returning true keeps the walk going until every row is read.
            data.rows.push_back(r.values());
            return true;
        });
    } catch (const db::DbError &e) {
        // Engine errors in the query are reported under err::Database with the engine's own text.
        throw ReportError(err::Database, e.text());
    }
    return data;
}

} // namespace dk::report
