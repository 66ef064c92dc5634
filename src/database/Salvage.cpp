#include "Salvage.h"

#include "LabourTables.h"
#include "ProgramSchema.h"
#include "RepairOutcome.h"
#include "RowWitness.h"
#include "SalvageCopy.h"
#include "SalvageIndexes.h"
#include "SalvageLedger.h"
#include "SchemaText.h"

#include "platform/db/Database.h"
#include "platform/db/EngineDefences.h"
#include "platform/db/FullCheck.h"
#include "platform/db/PageSalvage.h"
#include "platform/db/RecordLayout.h"
#include "platform/db/SchemaSql.h"
#include "platform/db/StoredText.h"
#include "platform/db/SqlNames.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <optional>
#include <vector>

namespace dk {

using namespace db;

namespace {

bool isEngineTable(const QString &name)
{
    return sqlNameStartsWith(name, u"sqlite_");
}

// The rows the engine's own tables hold, so that a page of theirs found
// outside every tree can be told from a page of the program's tables.
PageSalvage::RowFit engineRows(const QString &name)
{
    if (sameSqlName(name, u"sqlite_sequence"))
        return [](const QVariantList &v) { return v.size() == 2 && isTextValue(v.at(0)) && isIntegerValue(v.at(1)); };
    if (sameSqlName(name, u"sqlite_stat1"))
        return [](const QVariantList &v) {
            return v.size() == 3 && isTextValue(v.at(0)) && (v.at(1).isNull() || isTextValue(v.at(1))) && isTextValue(v.at(2));
        };
    if (sameSqlName(name, u"sqlite_stat4"))
        return [](const QVariantList &v) { return v.size() == 6 && isTextValue(v.at(0)) && isTextValue(v.at(1)); };
    return {};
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
void readCounters(Database &dst, bool attached, const PageSalvage *pages, const QList<SchemaObject> &engineTables,
                  const QList<SchemaObject> &objects, SalvageNotes &notes)
{
    const SchemaObject *counters = nullptr;
    for (const SchemaObject &o : engineTables)
        if (sameSqlName(o.name, u"sqlite_sequence"))
            counters = &o;
    if (!counters) {
        for (const SchemaObject &o : objects)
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
        } catch (const DbError &e) {
            rethrowSystemCause(e);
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

// A table without row numbers keeps its rows in a tree of index pages,
// which the salvage cannot read row by row, and one whose every name for
// its row id is a column's cannot be written row by row: the engine copies
// it, all of it or nothing, when its tree reads whole.
void copyKeyedTable(Database &dst, bool attached, const PageSalvage *pages, const CopyTable &ct, SalvageLedger &ledger)
{
    const bool whole = !pages || (ct.layout.withoutRowid ? pages->indexEntries(ct.root, {}) : !pages->tree(ct.root).damaged());
    if (attached && whole) {
        try {
            Transaction whole(dst);
            const QString t = schema_sql::quoteIdent(ct.name), list = ct.writtenColumns(false);
            dst.exec(QStringLiteral("INSERT INTO main.") + t + QStringLiteral(" (") + list + QStringLiteral(") SELECT ") + list +
                     QStringLiteral(" FROM src.") + t);
            whole.commit();
            return;
        } catch (const DbError &e) {
            rethrowSystemCause(e);
        }
    }
    ledger.table(ct.name).uncounted = true;
}

// A table whose tree the census finds whole is copied by the engine, all of
// it or nothing: the engine must take every row its pages hold. Otherwise,
// or when the engine cannot, its rows are read from the pages the census
// gives it, one by one. A row the copy refuses, or one found out of its
// place, is a spare row for the witnesses; one that cannot be read whole
// is cut.
void copyTable(Database &dst, bool attached, const PageSalvage *pages, CopyTable &ct, SalvageLedger &ledger, RowWitness &witness)
{
    if (!ct.numbered()) {
        copyKeyedTable(dst, attached, pages, ct, ledger);
        return;
    }
    SalvageLedger::Account &account = ledger.table(ct.name);
    const PageSalvage::TreeWalk walk = pages ? pages->tree(ct.root) : PageSalvage::TreeWalk();
    if (attached && (!pages || !walk.damaged())) {
        const QString t = schema_sql::quoteIdent(ct.name), list = ct.writtenColumns(true);
        try {
            Transaction whole(dst);
            const int copied = dst.exec(QStringLiteral("INSERT INTO main.") + t + QStringLiteral(" (") + list + QStringLiteral(") SELECT ") + list +
                                        QStringLiteral(" FROM src.") + t);
            if (!pages || copied == walk.cells) {
                whole.commit();
                return;
            }
        } catch (const DbError &e) {
            rethrowSystemCause(e);
        }
    }
    if (!pages) {
        account.uncounted = true;
        return;
    }
    ledger.readByPages();
    Transaction rows(dst);
    const CopyTable::Refused toSpare = [&](qint64 rowid, const QVariantList &values) { witness.addSpare(ct.name, rowid, values); };
    pages->rows(ct.root, PageSalvage::RowSinks{
                             [&](qint64 rowid, const QVariantList &values) { ct.queue(dst, rowid, values, toSpare); },
                             toSpare,
                             [&](qint64 rowid) {
                                 if (rowid == PageSalvage::kNoRowid)
                                     ++account.cutUnnumbered;
                                 else
                                     account.cut.insert(rowid);
                             }});
    ct.flush(dst, toSpare);
    rows.commit();
}

// The virtual tables of the copy, as makeVirtualTables made them.
struct VirtualTables {
    QStringList shadows; // the tables that keep the data of those made, there and empty
    QStringList leftOut; // the tables that kept the data of those not made
};

// The virtual tables of the file (its tables without a tree of their own),
// each made by its own text, which makes the tables that keep its data as
// its module names them (its shadow tables); those are emptied, to take the
// file's rows of them. A virtual table that cannot be made is named, and so
// are the tables that kept its data, which are left out: a table named for
// it and a last word after an underscore, as the engine names a shadow table.
VirtualTables makeVirtualTables(Database &dst, const QList<SchemaObject> &objects, RepairOutcome &out)
{
    VirtualTables v;
    QStringList notMade;
    for (const SchemaObject &o : objects) {
        if (o.type != QLatin1String("table") || o.root != 0)
            continue;
        try {
            if (isVirtualTableStatement(o)) {
                Transaction one(dst);
                dst.exec(o.sql);
                one.commit();
                continue;
            }
            out.textsNotRun << o.name;
        } catch (const DbError &e) {
            rethrowSystemCause(e);
            out.virtualTablesNotMade << o.name;
        }
        notMade << o.name;
    }
    // The engine's own list, by its PRAGMA statement: no table of the file
    // named after its table-valued form can stand in front of it.
    for (const auto &r : dst.query(QStringLiteral("PRAGMA main.table_list"))) {
        if (r.text("type") != QLatin1String("shadow"))
            continue;
        v.shadows << r.text("name");
        dst.exec(QStringLiteral("DELETE FROM main.") + schema_sql::quoteIdent(r.text("name")));
    }
    for (const SchemaObject &o : objects) {
        const qsizetype tail = o.name.lastIndexOf(QLatin1Char('_'));
        if (o.type == QLatin1String("table") && o.root > 0 && tail > 0 && hasSqlName(notMade, o.name.left(tail)))
            v.leftOut << o.name;
    }
    return v;
}

// The trees the census is to settle: the schema's own, the engine's tables
// and the program's, with the rows each can hold, the tables left out with
// a virtual table not made (their pages theirs, their rows no other
// table's), and the indexes (and the tables without row numbers, whose
// trees are of index pages).
QList<PageSalvage::Tree> treesOf(const QList<SchemaObject> &engineTables, const std::vector<CopyTable> &tables,
                                 const QList<SchemaObject> &objects, const QStringList &leftOut)
{
    QList<PageSalvage::Tree> trees;
    trees.append({1, false, [](const QVariantList &v) {
                      return v.size() == 5 && isTextValue(v.at(0)) && isTextValue(v.at(1)) && isTextValue(v.at(2)) && isIntegerValue(v.at(3));
                  }});
    for (const SchemaObject &o : engineTables)
        trees.append({o.root, false, engineRows(o.name)});
    for (const CopyTable &ct : tables)
        if (ct.layout.withoutRowid)
            trees.append({ct.root, true, {}});
        else
            trees.append({ct.root, false, [&ct](const QVariantList &v) { return ct.fits(v); }});
    for (const SchemaObject &o : objects)
        if (o.type == QLatin1String("table") && hasSqlName(leftOut, o.name))
            trees.append({o.root, false, {}});
    for (const SchemaObject &o : objects)
        if (o.type == QLatin1String("index") && o.root > 0)
            trees.append({o.root, true, {}});
    return trees;
}

// The indexes, made anew over the rows copied. Rows a damaged unique index
// let through twice: of each key the row the witnesses stand with is kept
// (the first, where they stand with none or several), the others are lost,
// and told so rather than held two ways. What could not be made is told.
// Returns the indexes that lost rows so.
QStringList makeIndexes(Database &dst, const QList<IndexPlan> &plans, SalvageLedger &ledger, RepairOutcome &out)
{
    QStringList dropping;
    Transaction all(dst);
    for (const IndexPlan &plan : plans) {
        try {
            SalvageLedger::Account &account = ledger.table(plan.table);
            Transaction one(dst);
            const QVector<qint64> dropped = makeIndex(dst, plan, account.twoWays);
            one.commit();
            for (const qint64 rowid : dropped) {
                account.dropped.insert(rowid);
                account.twoWays.remove(rowid);
            }
            if (!dropped.isEmpty())
                dropping << plan.name;
        } catch (const DbError &e) {
            rethrowSystemCause(e);
            out.indexesNotMade << plan.name;
        }
    }
    all.commit();
    return dropping;
}

// Whether an index's entries can witness its table's rows by their numbers:
// a whole index (not a partial one, nor one over an expression) of a table
// whose rows have numbers the copy can name.
bool canWitness(const IndexPlan &plan, const std::vector<CopyTable> &tables)
{
    return plan.canWitness() && std::any_of(tables.begin(), tables.end(), [&](const CopyTable &t) {
               return t.numbered() && sameSqlName(t.name, plan.table);
           });
}

// The findings of the engine's check that name an index which cannot
// witness its table's rows: nothing the witnesses weighed answers them, and
// building the index anew is no answer either.
QStringList unanswerable(const QList<IndexPlan> &plans, const std::vector<CopyTable> &tables, const QStringList &findings)
{
    QStringList out;
    for (const IndexPlan &plan : plans)
        if (plan.root > 0 && !canWitness(plan, tables))
            for (const QString &f : findings)
                if (isNamedByFindings(plan.name, {f}))
                    out << f;
    return out;
}

// The indexes the repair says it built anew, which lost no record by it:
// those made from the program's text, those the witnesses found outvoted
// or could not read, and those the engine's check named where no row of
// their table is told lost or held two ways (which tells it already) and
// whose entries witnessed the rows (the check's word on any other is no
// answer); not those that lost rows to their uniqueness (those rows are
// told lost).
void tellIndexes(const QList<IndexPlan> &plans, const std::vector<CopyTable> &tables, const QStringList &builtAnew,
                 const QStringList &dropping, const SalvageLedger &ledger, RepairOutcome &out)
{
    for (const IndexPlan &plan : plans) {
        const bool doubted = isNamedByFindings(plan.name, out.checkFindings) && !ledger.told(plan.table) && canWitness(plan, tables);
        if ((plan.fromProgram || builtAnew.contains(plan.name) || doubted) && !dropping.contains(plan.name))
            out.indexesBuiltAnew << plan.name;
    }
}

// The file's schema as the salvage reads it: its objects (tables, indexes,
// views and triggers with their text) and the engine's own tables.
struct FileSchema {
    QList<SchemaObject> objects, engineTables;

    void sort(const SchemaObject &o)
    {
        if (isEngineTable(o.name)) {
            if (o.type == QLatin1String("table") && o.root > 0)
                engineTables.append(o);
        } else if (!o.sql.isEmpty()) {
            objects.append(o);
        }
    }
};

// The schema, by the engine when it can read it, else from the pages: whole
// when its tree was read whole, else tables whose place is not known.
FileSchema readSchema(Database &dst, bool attached, PageSalvage *pages, SalvageLedger &ledger)
{
    FileSchema schema;
    try {
        if (!attached)
            throw DbError(err::NotADatabase, QString());
        for (const auto &o : dst.query(QStringLiteral("SELECT type, name, tbl_name, rootpage, sql FROM src.sqlite_master ORDER BY rowid")))
            schema.sort({o.text("type"), o.text("name"), o.text("tbl_name"), o.text("sql"), quint32(o.integer("rootpage"))});
        return schema;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
    }
    schema = {};
    PageSalvage::TreeWalk schemaWalk;
    if (pages)
        for (const auto &e : pages->schema(&schemaWalk))
            schema.sort({e.type, e.name, e.tableName, e.sql, e.rootPage});
    ledger.readByPages();
    if (!pages || schemaWalk.damaged())
        ledger.schemaUnread();
    return schema;
}

// The tables of the copy, as makeTables made them, and the file's indexes.
struct MadeTables {
    std::vector<CopyTable> tables;
    QList<SchemaObject> made, fileIndexes;
    QStringList indexesNotRun;
    VirtualTables virtualTables;
};

// A table of the file made in the copy by its text (none for a shadow
// table, which its virtual table made), or counted as one whose rows are lost.
void makeTable(Database &dst, const SchemaObject &o, const QString &sql, MadeTables &m, SalvageLedger &ledger)
{
    CopyTable ct;
    if (makeCopyTable(dst, o.name, sql, o.root, &ct)) {
        m.made << o;
        m.tables.push_back(std::move(ct));
    } else {
        ledger.table(o.name).uncounted = true;
    }
}

// The file's text is run only where it makes its own entry; a table whose
// text does not is no table of the copy, and its rows are lost. An index
// whose text does not is made from the program's text where the program
// has that index (planIndexes), and is named otherwise. The virtual tables
// come first, each with the tables that keep its data, which then take the
// file's rows of them. Views and triggers wait in the notes.
MadeTables makeTables(Database &dst, const QList<SchemaObject> &objects, SalvageLedger &ledger, RepairOutcome &out, SalvageNotes &notes)
{
    MadeTables m;
    Transaction t(dst);
    m.virtualTables = makeVirtualTables(dst, objects, out);
    for (const auto &o : objects) {
        const bool own = isOwnCreateStatement(o);
        if (o.type == QLatin1String("index")) {
            m.fileIndexes << o;
            if (!own)
                m.indexesNotRun << o.name;
        } else if (o.type == QLatin1String("table") && o.root == 0) {
            continue;
        } else if (hasSqlName(m.virtualTables.leftOut, o.name)) {
            out.shadowTablesLeftOut << o.name;
        } else if (hasSqlName(m.virtualTables.shadows, o.name)) {
            makeTable(dst, o, QString(), m, ledger);
        } else if (!own) {
            out.textsNotRun << o.name;
            if (o.type == QLatin1String("table"))
                ledger.table(o.name).uncounted = true;
        } else if (o.type == QLatin1String("view") || o.type == QLatin1String("trigger")) {
            notes.viewsAndTriggers << o;
        } else if (o.type == QLatin1String("table")) {
            makeTable(dst, o, o.sql, m, ledger);
        }
    }
    t.commit();
    return m;
}

// Copies every table's rows, then has the witnesses (the file's indexes,
// the rows found outside every tree) settle what the pages left in doubt.
// Returns the indexes the witnesses found they must build anew.
QStringList copyRows(Database &dst, bool attached, PageSalvage *pages, MadeTables &m, const QList<IndexPlan> &indexes,
                     SalvageLedger &ledger, RepairOutcome &out)
{
    QStringList builtAnew;
    RowWitness witness(dst, m.tables);
    for (CopyTable &ct : m.tables)
        copyTable(dst, attached, pages, ct, ledger, witness);
    if (pages) {
        Transaction settle(dst);
        witness.nameRows(out.checkFindings, indexes);
        for (const IndexPlan &plan : indexes)
            witness.addIndex(*pages, plan);
        pages->noTreeRows(PageSalvage::RowSinks{{}, [&](qint64 rowid, const QVariantList &values) { witness.addSpare(QString(), rowid, values); },
                                                [&](qint64) { ledger.rowsOfNoTable(1); }});
        witness.settle(ledger, *pages);
        for (const CopyTable &ct : m.tables)
            if (ct.numbered() && !ledger.table(ct.name).witnessed)
                ledger.settleGaps(ct.name, pages->tree(ct.root).gaps);
        builtAnew = witness.builtAnew();
        settle.commit();
    }
    for (CopyTable &ct : m.tables) {
        ct.inserts.clear();
        ct.batches.clear();
    }
    return builtAnew;
}

} // namespace

// A read that meets a damaged page puts the engine's view of the file in an
// error state until its transaction ends, so every attempt ends its own.
void salvageInto(const QString &source, const QString &target, const QList<SchemaObject> &program, RepairOutcome &out,
                 SalvageNotes &notes)
{
    PageSalvage file;
    PageSalvage *pages = file.open(source) ? &file : nullptr;
    // The copy has the file's header: its page size (the engine writes it
    // into the file as it is), its text encoding (it takes the file's texts
    // as they are, and the engine attaches no file of another), and what
    // else the header holds of the file. The encoding is the one the texts
    // are in, whatever the header's byte names: where the two disagree, the
    // engine (which reads the texts in the header's) is no reader of the
    // file, and the disagreement is told.
    auto dst = Database::create(target, true, Database::Journal::ByFileSystem, pages ? pages->header() : FileHeader());
    dst->setTriggersFire(false);
    // The sorts that make the indexes share out their work among the cores.
    dst->scalar(QStringLiteral("PRAGMA threads = ") + QString::number(engineWorkerThreads()));
    const std::optional<TextEncoding> named = pages ? pages->encodingOverruled() : std::nullopt;
    if (named)
        out.encodingOverruled = EncodingOverruled{*named, pages->header().encoding};
    bool attached = false;
    if (!named) {
        try {
            dst->attach(source, QStringLiteral("src"), Database::Access::ReadOnly);
            attached = true;
        } catch (const DbError &e) {
            rethrowSystemCause(e);
        }
    }
    SalvageLedger ledger;
    const FileSchema schema = readSchema(*dst, attached, pages, ledger);
    if (schema.objects.isEmpty()) {
        out.nothingSaved = true;
        throw DbError(err::NotADatabase, QStringLiteral("No table of the damaged file can be read."));
    }
    // The tables that hold a full-text index's data are rows of the file
    // too, copied as they are into the copy the repair made: defensive mode,
    // which keeps them for the engine alone, is lifted for the copy.
    const DefensiveModeLifted copying(*dst);
    MadeTables m = makeTables(*dst, schema.objects, ledger, out, notes);
    QStringList unmade;
    const QList<IndexPlan> indexes = planIndexes(m.made, m.fileIndexes, program, &unmade);
    for (const QString &name : unmade)
        (m.indexesNotRun.contains(name) ? out.textsNotRun : out.indexesNotMade) << name;
    if (pages) {
        pages->settle(treesOf(schema.engineTables, m.tables, schema.objects, m.virtualTables.leftOut));
        // The schema's tree as the census found it: a page of it lost, or
        // one given to it, is a table whose place is not known.
        if (pages->tree(1).damaged())
            ledger.schemaUnread();
    }
    readCounters(*dst, attached, pages, schema.engineTables, schema.objects, notes);
    const QStringList builtAnew = copyRows(*dst, attached, pages, m, indexes, ledger, out);
    const QStringList dropping = makeIndexes(*dst, indexes, ledger, out);
    tellIndexes(indexes, m.tables, builtAnew, dropping, ledger, out);
    out.unanswered = unanswerable(indexes, m.tables, out.checkFindings);
    if (attached)
        dst->detach(QStringLiteral("src"));
    ledger.into(out);
}

void makeViewsAndTriggers(const QString &path, const SalvageNotes &notes, RepairOutcome &out)
{
    if (notes.viewsAndTriggers.isEmpty())
        return;
    // The repaired copy is a file of its own.
    auto db = Database::open(path, Database::Mode::Private);
    db->setTriggersFire(false);
    Transaction t(*db);
    for (const SchemaObject &o : notes.viewsAndTriggers) {
        try {
            Transaction one(*db);
            db->exec(o.sql);
            one.commit();
        } catch (const DbError &e) {
            rethrowSystemCause(e);
            out.objectsNotMade << o.name;
        }
    }
    t.commit();
}

void keepCounters(const QString &path, const SalvageNotes &notes, RepairOutcome &out)
{
    // The repaired copy is a file of its own.
    auto db = Database::open(path, Database::Mode::Private);
    db->setTriggersFire(false);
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
            const QString rowid = RecordLayout::of(*db, QStringLiteral("main"), table).rowid;
            seq = std::max(seq, db->scalar(QStringLiteral("SELECT coalesce(max(") + rowid + QStringLiteral("), 0) FROM ") + schema_sql::quoteIdent(table))
                                    .toLongLong());
            for (const NumberReference &ref : numberReferences())
                if (sameSqlName(ref.numbering, table) && db->hasTable(ref.table) && db->hasField(ref.table, ref.column))
                    seq = std::max(seq, db->scalar(QStringLiteral("SELECT coalesce(max(") + schema_sql::quoteIdent(ref.column) +
                                                       QStringLiteral("), 0) FROM ") + schema_sql::quoteIdent(ref.table))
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
