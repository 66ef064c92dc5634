#include "Salvage.h"

#include "LabourTables.h"
#include "Repair.h"
#include "SalvageLedger.h"

#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <optional>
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

bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }
bool isNumber(const QVariant &v) { return v.typeId() == QMetaType::LongLong; }

// The rows the engine's own tables hold, so that a page of theirs found
// outside every tree can be told from a page of the program's tables.
PageSalvage::RowFit engineRows(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("sqlite_sequence"))
        return [](const QVariantList &v) { return v.size() == 2 && isText(v.at(0)) && isNumber(v.at(1)); };
    if (n == QLatin1String("sqlite_stat1"))
        return [](const QVariantList &v) {
            return v.size() == 3 && isText(v.at(0)) && (v.at(1).isNull() || isText(v.at(1))) && isText(v.at(2));
        };
    if (n == QLatin1String("sqlite_stat4"))
        return [](const QVariantList &v) { return v.size() == 6 && isText(v.at(0)) && isText(v.at(1)); };
    return {};
}

// Whether a column of this declared type keeps only text (or Null): the
// engine stores any number given to such a column as text.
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
    QVector<bool> textColumns, requiredColumns;
    int rowidColumn = -1;
    std::map<int, Statement> inserts; // by the number of values given

    // Whether a row read from the pages can be one of this table's: no more
    // values than it has columns (a row written before columns were added
    // has fewer), Null where the rowid stands and nowhere else a value is
    // required, and text in the columns that keep text.
    bool fits(const QVariantList &values) const
    {
        if (values.isEmpty() || values.size() > columns.size())
            return false;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const QVariant &v = values.at(i);
            if (int(i) == rowidColumn) {
                if (!v.isNull())
                    return false;
            } else if ((requiredColumns.at(i) && v.isNull()) || (textColumns.at(i) && !v.isNull() && !isText(v))) {
                return false;
            }
        }
        return true;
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

// The counters of the numbered tables, by the engine where the census finds
// their tree whole, else from their pages. They are whole only when their
// tree is; a file whose numbered tables have no counters at all has lost them.
void readCounters(Database &dst, bool attached, const PageSalvage *pages, const QList<Object> &engineTables,
                  const QList<Object> &objects, SalvageNotes &notes)
{
    const Object *counters = nullptr;
    for (const Object &o : engineTables)
        if (o.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0)
            counters = &o;
    if (!counters) {
        for (const Object &o : objects)
            if (o.type == QLatin1String("table") && o.sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
                notes.countersWhole = false;
        return;
    }
    const bool whole = !pages || !pages->tree(counters->root).damaged();
    if (attached && whole) {
        try {
            for (const auto &r : dst.query(QStringLiteral("SELECT name, seq FROM src.sqlite_sequence")))
                keepHigher(notes, r.text("name"), r.integer("seq"));
            return;
        } catch (const DbError &) {
        }
    }
    if (!pages) {
        notes.countersWhole = false;
        return;
    }
    const qint64 unread = pages->rows(counters->root, [&](qint64, const QVariantList &v) {
        if (v.size() >= 2)
            keepHigher(notes, v.at(0).toString(), v.at(1).toLongLong());
    });
    notes.countersWhole = whole && unread == 0;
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
        ct->requiredColumns << (c.integer("notnull") != 0);
    }
    ct->rowidColumn = keys == 1 ? integerKey : -1;
    return true;
}

// A table whose tree the census finds whole is copied by the engine, all of
// it or nothing: the engine must take every row its pages hold. Otherwise,
// or when the engine cannot, its rows are read from the pages the census
// gives it, one by one, and those the copy refuses are lost.
void copyTable(Database &dst, bool attached, const PageSalvage *pages, CopyTable &ct, SalvageLedger &ledger)
{
    SalvageLedger::Account &account = ledger.table(ct.name);
    const PageSalvage::TreeWalk walk = pages ? pages->tree(ct.root) : PageSalvage::TreeWalk();
    account.held = walk.cells;
    if (attached && (!pages || !walk.damaged())) {
        const QString t = schema_sql::quoteIdent(ct.name);
        const QString list = ct.columns.join(',');
        try {
            Transaction whole(dst);
            const int copied = dst.exec(QStringLiteral("INSERT INTO main.%1 (rowid,%2) SELECT rowid,%2 FROM src.%1").arg(t, list));
            if (!pages || copied == walk.cells) {
                whole.commit();
                account.held = account.carried = copied;
                return;
            }
        } catch (const DbError &) {
        }
    }
    if (!pages) {
        account.uncounted = true;
        return;
    }
    ledger.readByPages();
    Transaction rows(dst);
    pages->rows(ct.root, [&](qint64 rowid, const QVariantList &values) {
        if (insertSalvaged(dst, ct, rowid, values))
            ++account.carried;
    });
    rows.commit();
}

// The rows a table's broken links hid, settled by the pages found for them
// or counted by a whole index of the table.
void settleGaps(Database &dst, const PageSalvage &pages, const CopyTable &ct, const QList<Object> &objects, SalvageLedger &ledger)
{
    const QList<PageSalvage::Gap> gaps = pages.tree(ct.root).gaps;
    if (std::all_of(gaps.begin(), gaps.end(), SalvageLedger::filledByPages))
        return;
    std::optional<QVector<qint64>> indexRowids;
    for (const Object &o : objects)
        if (!indexRowids && o.type == QLatin1String("index") && o.table.compare(ct.name, Qt::CaseInsensitive) == 0 &&
            !o.sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive))
            indexRowids = pages.indexRowids(o.root);
    QList<QVector<qint64>> carried;
    for (const PageSalvage::Gap &g : gaps) {
        QVector<qint64> rowids;
        if (indexRowids && !SalvageLedger::filledByPages(g))
            for (const auto &r : dst.query(QStringLiteral("SELECT rowid FROM main.%1 WHERE rowid > ? AND rowid <= ? ORDER BY rowid")
                                               .arg(schema_sql::quoteIdent(ct.name)),
                                           {g.low, g.high}))
                rowids << r.value(0).toLongLong();
        carried << rowids;
    }
    ledger.settleGaps(ct.name, gaps, indexRowids, carried);
}

// The indexes, made anew over the rows copied. Rows a damaged unique index
// let through twice: the first is kept, the others are lost.
void makeIndexes(Database &dst, const QList<Object> &objects, SalvageLedger &ledger)
{
    for (const auto &o : objects) {
        if (o.type != QLatin1String("index"))
            continue;
        try {
            dst.exec(o.sql);
        } catch (const DbError &) {
            try {
                const QString t = schema_sql::quoteIdent(o.table);
                QStringList cols;
                for (const auto &c : dst.query(QStringLiteral("PRAGMA main.index_xinfo(%1)").arg(schema_sql::quoteIdent(o.name))))
                    if (c.integer("key") == 1 && !c.text("name").isEmpty())
                        cols << schema_sql::quoteIdent(c.text("name"));
                if (!cols.isEmpty())
                    ledger.table(o.table).carried -= dst.exec(
                        QStringLiteral("DELETE FROM main.%1 WHERE rowid NOT IN (SELECT MIN(rowid) FROM main.%1 GROUP BY %2)")
                            .arg(t, cols.join(',')));
                dst.exec(o.sql);
            } catch (const DbError &) {
                ledger.table(o.table).uncounted = true;
            }
        }
    }
}

// The trees the census is to settle: the schema's own, the engine's tables
// and the program's, with the rows each can hold, and the indexes.
QList<PageSalvage::Tree> treesOf(const QList<Object> &engineTables, const std::vector<CopyTable> &tables, const QList<Object> &objects)
{
    QList<PageSalvage::Tree> trees;
    trees.append({1, false, [](const QVariantList &v) {
                      return v.size() == 5 && isText(v.at(0)) && isText(v.at(1)) && isText(v.at(2)) && isNumber(v.at(3));
                  }});
    for (const Object &o : engineTables)
        trees.append({o.root, false, engineRows(o.name)});
    for (const CopyTable &ct : tables)
        trees.append({ct.root, false, [&ct](const QVariantList &v) { return ct.fits(v); }});
    for (const Object &o : objects)
        if (o.type == QLatin1String("index") && o.root > 0)
            trees.append({o.root, true, {}});
    return trees;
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
    SalvageLedger ledger;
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
        PageSalvage::TreeWalk schemaWalk;
        if (pages)
            for (const auto &e : pages->schema(&schemaWalk))
                sort({e.type, e.name, e.tableName, e.sql, e.rootPage});
        ledger.readByPages();
        if (!pages || schemaWalk.damaged())
            ledger.schemaUnread();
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
                ledger.table(o.name).uncounted = true;
        }
        t.commit();
    }
    if (pages) {
        pages->settle(treesOf(engineTables, tables, objects));
        // The schema's tree as the census found it: a page of it lost, or
        // one given to it, is a table whose place is not known.
        if (pages->tree(1).damaged())
            ledger.schemaUnread();
    }
    readCounters(*dst, attached, pages, engineTables, objects, notes);
    for (CopyTable &ct : tables)
        copyTable(*dst, attached, pages, ct, ledger);
    if (pages) {
        for (const CopyTable &ct : tables)
            settleGaps(*dst, *pages, ct, objects, ledger);
        ledger.rowsOfNoTable(pages->rowsOfNoTable());
    }
    for (CopyTable &ct : tables)
        ct.inserts.clear();
    makeIndexes(*dst, objects, ledger);
    if (attached)
        dst->detach(QStringLiteral("src"));
    ledger.into(out);
}

void keepCounters(const QString &path, const SalvageNotes &notes, RepairOutcome &out)
{
    // The repaired copy is a file of its own.
    auto db = Database::open(path, Database::Mode::Private);
    QStringList numbered;
    for (const auto &r : db->query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table'")))
        if (r.text("sql").contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            numbered << r.text("name");
    if (numbered.isEmpty() || (notes.countersWhole && notes.counters.empty()))
        return;
    std::map<QString, qint64> counters;
    for (const QString &table : numbered) {
        const auto it = notes.counters.find(table);
        qint64 seq = it != notes.counters.end() ? it->second : 0;
        if (!notes.countersWhole) {
            // Rebuilt: the highest number its table holds, and the highest
            // any column holding its numbers names.
            seq = std::max(seq, db->scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(schema_sql::quoteIdent(table)))
                                    .toLongLong());
            for (const NumberReference &ref : numberReferences())
                if (ref.numbering.compare(table, Qt::CaseInsensitive) == 0 && db->hasTable(ref.table) && db->hasField(ref.table, ref.column))
                    seq = std::max(seq, db->scalar(QStringLiteral("SELECT coalesce(max(%1), 0) FROM %2")
                                                       .arg(schema_sql::quoteIdent(ref.column), schema_sql::quoteIdent(ref.table)))
                                            .toLongLong());
        }
        counters[table] = seq;
    }
    Transaction t(*db);
    for (const auto &[table, seq] : counters) {
        db->exec(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"), {seq, table, seq});
        db->exec(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                                "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"),
                 {table, seq, table});
    }
    t.commit();
    if (!notes.countersWhole)
        out.countersRebuilt = true;
}

} // namespace dk
