#include "Salvage.h"

#include "Repair.h"

#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <vector>

namespace dk {

using namespace db;

namespace {

// A schema entry of the damaged file.
struct Object {
    QString type, name, table, sql;
    quint32 root = 0;
};

bool isEngineTable(const QString &name)
{
    return name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// Whether a column of this declared type keeps only text (or Null): the
// engine stores any value given to such a column as text.
bool keepsText(const QString &declared)
{
    const QString t = declared.toUpper();
    return !t.contains(QLatin1String("INT")) &&
           (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")));
}

// One table of the copy: its columns, and the column that stands for the
// rowid (an INTEGER PRIMARY KEY), whose stored value is Null.
struct CopyTable {
    QString name;
    quint32 root = 0;
    QStringList columns;
    QVector<bool> textColumns;
    int rowidColumn = -1;
    PageSalvage::TreeWalk walk; // what the walk of its pages met
    QVector<int> gapPagesFound; // orphan pages found, by gap
    int rowsRefused = 0;
    std::map<int, Statement> inserts; // by the number of values given

    // Whether a row read from the pages can be one of this table's: no more
    // values than it has columns, Null where the rowid stands, and text in
    // the columns that keep text.
    bool fits(const QVariantList &values) const
    {
        if (values.isEmpty() || values.size() > columns.size())
            return false;
        if (rowidColumn >= 0 && rowidColumn < values.size() && !values.at(rowidColumn).isNull())
            return false;
        for (qsizetype i = 0; i < values.size(); ++i)
            if (textColumns.at(i) && !values.at(i).isNull() && values.at(i).typeId() != QMetaType::QString)
                return false;
        return true;
    }
    int gapOf(qint64 rowid) const
    {
        for (int i = 0; i < walk.gaps.size(); ++i)
            if (walk.gaps.at(i).holds(rowid))
                return i;
        return -1;
    }
    // Rows lost: cells of its pages that could not be read, rows the copy
    // refused, and gaps not filled by the pages found for them.
    bool lostRows() const
    {
        if (walk.cellsLost > 0 || rowsRefused > 0)
            return true;
        for (int i = 0; i < walk.gaps.size(); ++i)
            if (walk.gaps.at(i).leaves == 0 || gapPagesFound.value(i) < walk.gaps.at(i).leaves)
                return true;
        return false;
    }
};

// Inserts one row read from the pages; false when it does not fit the table
// or the table refused it.
bool insertSalvaged(Database &dst, CopyTable &t, qint64 rowid, QVariantList values)
{
    if (!t.fits(values))
        return false;
    if (t.rowidColumn >= 0 && t.rowidColumn < values.size())
        values[t.rowidColumn] = rowid;
    const int n = int(values.size());
    auto it = t.inserts.find(n);
    if (it == t.inserts.end()) {
        const QStringList cols = t.columns.mid(0, n);
        const bool rowidListed = t.rowidColumn < 0 || t.rowidColumn >= n;
        const QString list = (rowidListed ? QStringLiteral("rowid,") : QString()) + cols.join(',');
        it = t.inserts
                 .emplace(n, dst.prepare(QStringLiteral("INSERT OR IGNORE INTO main.%1 (%2) VALUES (%3)")
                                             .arg(schema_sql::quoteIdent(t.name), list, db::placeholders(n + (rowidListed ? 1 : 0)))))
                 .first;
    }
    if (t.rowidColumn < 0 || t.rowidColumn >= n)
        values.prepend(rowid);
    try {
        return it->second.exec(values) > 0;
    } catch (const DbError &) {
        return false;
    }
}

void keepHigher(SalvageNotes &notes, const QString &table, qint64 seq)
{
    if (table.isEmpty())
        return;
    auto it = notes.counters.find(table);
    if (it == notes.counters.end())
        notes.counters.emplace(table, seq);
    else
        it->second = std::max(it->second, seq);
}

// The engine's own tables: their pages are taken as theirs, so that no
// statistics or counters are taken for lost rows; the counters are noted.
void readEngineTables(Database &dst, bool attached, PageSalvage *pages, const QList<Object> &engineTables, SalvageNotes &notes)
{
    for (const Object &o : engineTables) {
        const bool counters = o.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0;
        bool read = false;
        if (counters && attached) {
            try {
                for (const auto &r : dst.query(QStringLiteral("SELECT name, seq FROM src.sqlite_sequence")))
                    keepHigher(notes, r.text("name"), r.integer("seq"));
                read = true;
            } catch (const DbError &) {
            }
        }
        if (!pages)
            continue;
        const PageSalvage::RowSink sink = [&](qint64, const QVariantList &v) {
            if (v.size() >= 2)
                keepHigher(notes, v.at(0).toString(), v.at(1).toLongLong());
        };
        pages->tableTree(o.root, counters && !read ? &sink : nullptr);
    }
}

// The copy's table for a schema entry, made in the new file.
bool makeTable(Database &dst, const Object &o, CopyTable *ct)
{
    try {
        dst.exec(o.sql);
    } catch (const DbError &) {
        return false;
    }
    ct->name = o.name;
    ct->root = o.root;
    int keys = 0, integerKey = -1;
    for (const auto &c : dst.query(QStringLiteral("PRAGMA main.table_info(%1)").arg(schema_sql::quoteIdent(o.name)))) {
        if (c.integer("pk") > 0) {
            ++keys;
            if (c.text("type").compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                integerKey = int(ct->columns.size());
        }
        ct->columns << schema_sql::quoteIdent(c.text("name"));
        ct->textColumns << keepsText(c.text("type"));
    }
    ct->rowidColumn = keys == 1 ? integerKey : -1;
    return true;
}

// A table whose pages are sound is copied by the engine; otherwise, or when
// the engine cannot read it, its rows are read from its pages.
void copyTable(Database &dst, bool attached, PageSalvage *pages, CopyTable &ct, RepairOutcome &out)
{
    if (pages)
        ct.walk = pages->tableTree(ct.root, nullptr);
    if (attached && (!pages || !ct.walk.damaged())) {
        const QString t = schema_sql::quoteIdent(ct.name);
        const QString list = ct.columns.join(',');
        try {
            Transaction whole(dst);
            dst.exec(QStringLiteral("INSERT OR IGNORE INTO main.%1 (rowid,%2) SELECT rowid,%2 FROM src.%1").arg(t, list));
            whole.commit();
            return;
        } catch (const DbError &) {
        }
    }
    if (!pages) {
        out.rowsLost = true;
        return;
    }
    out.readByPages = true;
    Transaction rows(dst);
    const PageSalvage::RowSink sink = [&](qint64 rowid, const QVariantList &values) {
        if (!insertSalvaged(dst, ct, rowid, values))
            ++ct.rowsRefused;
    };
    ct.walk = pages->tableTree(ct.root, &sink);
    rows.commit();
}

// The table leaf pages no tree holds: each goes to the table whose gaps hold
// most of its rows and whose columns those rows fit; a page that fills a gap
// whole (every row of it in the gap, and copied) is counted for that gap.
// Returns how many rows were found that fit no table's gaps, or could not
// be read.
int placeOrphans(Database &dst, PageSalvage &pages, std::vector<CopyTable> &tables)
{
    int lost = 0;
    pages.markFreeList();
    Transaction orphans(dst);
    for (const quint32 leaf : pages.orphanLeaves()) {
        QList<std::pair<qint64, QVariantList>> rows;
        const int unread = pages.leafRows(leaf, [&](qint64 rowid, const QVariantList &values) { rows.append({rowid, values}); });
        CopyTable *best = nullptr;
        int bestRows = 0;
        for (CopyTable &ct : tables) {
            int n = 0;
            for (const auto &[rowid, values] : rows)
                n += ct.gapOf(rowid) >= 0 && ct.fits(values) ? 1 : 0;
            if (n > bestRows) {
                best = &ct;
                bestRows = n;
            }
        }
        lost += unread;
        if (!best) {
            lost += int(rows.size());
            continue;
        }
        int gap = rows.isEmpty() ? -1 : best->gapOf(rows.first().first);
        for (const auto &[rowid, values] : rows) {
            const int g = best->gapOf(rowid);
            if (g != gap)
                gap = -1;
            if (g < 0 || !insertSalvaged(dst, *best, rowid, values)) {
                ++lost;
                gap = -1;
            }
        }
        if (gap >= 0 && unread == 0) {
            best->gapPagesFound.resize(best->walk.gaps.size());
            ++best->gapPagesFound[gap];
        }
    }
    orphans.commit();
    return lost;
}

// The indexes, made anew over the rows copied. Rows a damaged unique index
// let through twice: the first is kept.
void makeIndexes(Database &dst, const QList<Object> &objects, RepairOutcome &out)
{
    for (const auto &o : objects) {
        if (o.type != QLatin1String("index"))
            continue;
        try {
            dst.exec(o.sql);
        } catch (const DbError &) {
            out.rowsLost = true;
            try {
                const QString t = schema_sql::quoteIdent(o.table);
                QStringList cols;
                for (const auto &c : dst.query(QStringLiteral("PRAGMA main.index_xinfo(%1)").arg(schema_sql::quoteIdent(o.name))))
                    if (c.integer("key") == 1 && !c.text("name").isEmpty())
                        cols << schema_sql::quoteIdent(c.text("name"));
                if (!cols.isEmpty())
                    dst.exec(QStringLiteral("DELETE FROM main.%1 WHERE rowid NOT IN (SELECT MIN(rowid) FROM main.%1 GROUP BY %2)")
                                 .arg(t, cols.join(',')));
                dst.exec(o.sql);
            } catch (const DbError &) {
            }
        }
    }
}

} // namespace

// A read that meets a damaged page puts the engine's view of the file in an
// error state until its transaction ends, so every attempt ends its own.
void salvageInto(const QString &source, const QString &target, RepairOutcome &out, SalvageNotes &notes)
{
    auto dst = Database::create(target, true);
    PageSalvage file;
    PageSalvage *pages = file.open(source) ? &file : nullptr;
    bool attached = false;
    try {
        dst->attach(source, QStringLiteral("src"));
        attached = true;
    } catch (const DbError &) {
    }
    // The schema's pages are the schema tree's, however it is read.
    PageSalvage::TreeWalk schemaWalk;
    const QList<PageSalvage::SchemaEntry> pageSchema = pages ? pages->schema(&schemaWalk) : QList<PageSalvage::SchemaEntry>();
    QList<Object> objects, engineTables;
    const auto sort = [&](const Object &o) {
        if (isEngineTable(o.name)) {
            if (o.type == QLatin1String("table") && o.root > 0)
                engineTables.append(o);
        } else if (!o.sql.isEmpty()) {
            objects.append(o);
        }
    };
    try {
        if (!attached)
            throw DbError(err::NotADatabase, QString());
        for (const auto &o : dst->query(QStringLiteral("SELECT type, name, tbl_name, rootpage, sql FROM src.sqlite_master ORDER BY rowid")))
            sort({o.text("type"), o.text("name"), o.text("tbl_name"), o.text("sql"), quint32(o.integer("rootpage"))});
    } catch (const DbError &) {
        // The schema from the pages: whole when its tree was read whole.
        objects.clear();
        engineTables.clear();
        for (const auto &e : pageSchema)
            sort({e.type, e.name, e.tableName, e.sql, e.rootPage});
        out.readByPages = true;
        if (!pages || schemaWalk.damaged())
            out.rowsLost = true;
    }
    if (objects.isEmpty()) {
        out.nothingSaved = true;
        throw DbError(err::NotADatabase, QStringLiteral("No table of the damaged file can be read."));
    }

    std::vector<CopyTable> tables;
    {
        Transaction t(*dst);
        for (const auto &o : objects) {
            if (o.type != QLatin1String("table"))
                continue;
            CopyTable ct;
            if (makeTable(*dst, o, &ct))
                tables.push_back(std::move(ct));
            else
                out.rowsLost = true;
        }
        t.commit();
    }
    readEngineTables(*dst, attached, pages, engineTables, notes);
    for (CopyTable &ct : tables)
        copyTable(*dst, attached, pages, ct, out);

    bool gaps = false;
    for (const CopyTable &ct : tables)
        gaps = gaps || !ct.walk.gaps.isEmpty();
    if (pages && gaps && placeOrphans(*dst, *pages, tables) > 0)
        out.rowsLost = true;
    for (CopyTable &ct : tables) {
        if (ct.lostRows())
            out.rowsLost = true;
        ct.inserts.clear();
    }
    makeIndexes(*dst, objects, out);
    if (attached)
        dst->detach(QStringLiteral("src"));
}

void keepCounters(const QString &path, const SalvageNotes &notes)
{
    if (notes.counters.empty())
        return;
    // The repaired copy is a file of its own.
    auto db = Database::open(path, Database::Mode::Private);
    if (!db->first(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'")))
        return;
    Transaction t(*db);
    for (const auto &[table, seq] : notes.counters) {
        if (!db->hasTable(table))
            continue;
        db->exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"), {seq, table, seq});
        db->exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                                "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                 {table, seq, table});
    }
    t.commit();
}

} // namespace dk
