#include "SalvageIndexes.h"

#include "SchemaText.h"

#include "platform/db/RecordLayout.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/SqlNames.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace dk {

using namespace db;

namespace {

// An index's text without its UNIQUE, which makes the same index over
// rows that share a key.
QString withoutUnique(const QString &sql)
{
    static const QRegularExpression unique(QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s+INDEX\\b"), QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    return out.replace(unique, QStringLiteral("CREATE INDEX"));
}

// What an index's text makes on its table, found by making it and taking
// it back (a unique one over rows that share a key, without its
// UNIQUE); nothing when the text cannot make that index.
std::optional<IndexPlan> inspect(Database &dst, const QString &name, const QString &table, const QString &sql)
{
    IndexPlan p;
    p.name = name;
    p.table = table;
    p.sql = sql;
    try {
        Transaction probe(dst);
        try {
            Transaction made(dst);
            dst.exec(sql);
            made.commit();
        } catch (const DbError &e) {
            rethrowSystemCause(e);
            const QString plain = withoutUnique(sql);
            if (plain == sql)
                throw;
            dst.exec(plain);
            p.unique = true;
        }
        // The key columns by their numbers among all the table's columns,
        // as the layout of its records knows them.
        const RecordLayout layout = RecordLayout::of(dst, QStringLiteral("main"), table);
        p.rowid = layout.rowid;
        for (const auto &c : dst.query(QStringLiteral("PRAGMA main.index_xinfo(") + schema_sql::quoteIdent(name) + QStringLiteral(")"))) {
            if (c.integer("key") != 1)
                continue;
            const int cid = int(c.integer("cid"));
            p.positions << (cid >= 0 ? cid : cid == -1 ? -1 : -2);
            p.keyTerms << (cid >= 0 && cid < layout.names.size() ? schema_sql::quoteIdent(layout.names.at(cid)) : layout.rowid);
            p.collations << c.text("coll");
        }
        bool found = false;
        for (const auto &i : dst.query(QStringLiteral("PRAGMA main.index_list(") + schema_sql::quoteIdent(table) + QStringLiteral(")")))
            if (sameSqlName(i.text("name"), name)) {
                found = true;
                p.unique = p.unique || i.integer("unique") != 0;
                p.partial = i.integer("partial") != 0;
            }
        probe.rollback();
        if (!found || p.positions.isEmpty())
            return std::nullopt;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return std::nullopt;
    }
    return p;
}

// Whether two plans make the same index: the same keys, in the same order
// and collations, as unique and as partial.
bool sameIndex(const IndexPlan &a, const IndexPlan &b)
{
    return a.unique == b.unique && a.partial == b.partial && a.positions == b.positions && a.collations == b.collations;
}

} // namespace

bool isNamedByFindings(const QString &index, const QStringList &findings)
{
    // The engine names an index last: "wrong # of entries in index X",
    // "row 7 missing from index X", "non-unique entry in index X".
    const QString named = QStringLiteral(" index ") + index;
    for (const QString &f : findings)
        if (f.size() >= named.size() && sameSqlName(QStringView(f).right(named.size()), named))
            return true;
    return false;
}

QList<std::pair<qint64, QString>> rowsNamedByFindings(const QStringList &findings)
{
    static const QRegularExpression missing(QStringLiteral("^row (-?\\d+) missing from index (.+)$"));
    QList<std::pair<qint64, QString>> out;
    for (const QString &f : findings)
        if (const QRegularExpressionMatch m = missing.match(f); m.hasMatch())
            out.append({m.captured(1).toLongLong(), m.captured(2)});
    return out;
}

QList<IndexPlan> planIndexes(const QList<SchemaObject> &tables, const QList<SchemaObject> &fileIndexes, const QList<SchemaObject> &program,
                             QStringList *unmade)
{
    const auto programIndex = [&](const QString &name) -> const SchemaObject * {
        for (const SchemaObject &o : program)
            if (o.type == QLatin1String("index") && sameSqlName(o.name, name))
                return &o;
        return nullptr;
    };
    // The tables, empty, in a scratch database of their own in memory: an
    // index is made and taken back there in no time, and no file is touched.
    auto scratch = Database::inMemory();
    QStringList made;
    for (const SchemaObject &t : tables) {
        try {
            scratch->exec(t.sql);
            made << t.name;
        } catch (const DbError &e) {
            rethrowSystemCause(e);
        }
    }
    Database &dst = *scratch;
    const auto hasTable = [&](const QString &t) { return hasSqlName(made, t); };
    QList<IndexPlan> plans;
    QStringList named;
    for (const SchemaObject &o : fileIndexes) {
        if (!hasTable(o.table))
            continue;
        named << sqlNameKey(o.name);
        // The file's text is run (in the scratch) only where it makes this very index.
        std::optional<IndexPlan> own = isOwnCreateStatement(o) ? inspect(dst, o.name, o.table, o.sql) : std::nullopt;
        const SchemaObject *theirs = programIndex(o.name);
        std::optional<IndexPlan> programs;
        if (theirs && sameSqlName(theirs->table, o.table))
            programs = inspect(dst, theirs->name, theirs->table, theirs->sql);
        if (programs && (!own || !sameIndex(*own, *programs))) {
            programs->fromProgram = true;
            own = programs;
        }
        if (!own) {
            *unmade << o.name;
            continue;
        }
        own->root = o.root;
        plans << *own;
    }
    for (const SchemaObject &o : program) {
        if (o.type != QLatin1String("index") || !hasTable(o.table) || named.contains(sqlNameKey(o.name)))
            continue;
        if (std::optional<IndexPlan> p = inspect(dst, o.name, o.table, o.sql)) {
            p->fromProgram = true;
            plans << *p;
        }
    }
    return plans;
}

QVector<qint64> makeIndex(Database &dst, const IndexPlan &plan, const QSet<qint64> &doubted)
{
    try {
        dst.exec(plan.sql);
        return {};
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        if (!plan.unique || plan.partial || plan.positions.contains(-2) || plan.rowid.isEmpty())
            throw;
    }
    // Rows that share a key the index holds unique (Nulls are never the
    // same key), each key's rows in the order of their numbers: the first
    // the witnesses do not doubt is kept.
    const QString t = schema_sql::quoteIdent(plan.table);
    QStringList notNull, keys;
    for (int i = 0; i < plan.keyTerms.size(); ++i) {
        notNull << plan.keyTerms.at(i) + QStringLiteral(" IS NOT NULL");
        keys << plan.keyTerms.at(i) + QStringLiteral(" COLLATE ") +
                    schema_sql::quoteIdent(plan.collations.value(i).isEmpty() ? QStringLiteral("BINARY") : plan.collations.at(i));
    }
    const QString &rowid = plan.rowid, over = keys.join(',');
    std::vector<std::pair<qint64, qint64>> shared; // key, row
    for (const auto &r : dst.query(QStringLiteral("SELECT g, r FROM (SELECT ") + rowid + QStringLiteral(" AS r, dense_rank() OVER (ORDER BY ") + over +
                                   QStringLiteral(") AS g, count(*) OVER (PARTITION BY ") + over + QStringLiteral(") AS n FROM main.") + t +
                                   QStringLiteral(" WHERE ") + notNull.join(QStringLiteral(" AND ")) + QStringLiteral(") WHERE n > 1 ORDER BY g, r")))
        shared.emplace_back(r.value(0).toLongLong(), r.value(1).toLongLong());
    QVector<qint64> dropped;
    for (size_t first = 0; first < shared.size();) {
        size_t end = first;
        while (end < shared.size() && shared[end].first == shared[first].first)
            ++end;
        size_t keep = first;
        while (keep < end && doubted.contains(shared[keep].second))
            ++keep;
        if (keep == end)
            keep = first;
        for (size_t i = first; i < end; ++i)
            if (i != keep)
                dropped << shared[i].second;
        first = end;
    }
    std::sort(dropped.begin(), dropped.end());
    for (const qint64 r : dropped)
        dst.exec(QStringLiteral("DELETE FROM main.") + t + QStringLiteral(" WHERE ") + rowid + QStringLiteral(" = ?"), {r});
    dst.exec(plan.sql);
    return dropped;
}

} // namespace dk
