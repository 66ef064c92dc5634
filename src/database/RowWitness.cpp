#include "RowWitness.h"

#include "SalvageLedger.h"

#include "platform/db/RowInserter.h"
#include "platform/db/SchemaSql.h"

#include <algorithm>

namespace dk {

using namespace db;

namespace {

QString quoted(const QString &name) { return schema_sql::quoteIdent(name); }

const QString kSpare = QStringLiteral("salvage_spare");

} // namespace

RowWitness::RowWitness(Database &dst, std::vector<CopyTable> &tables)
    : m_dst(dst), m_tables(tables), m_replaced(tables.size(), 0)
{
    for (const CopyTable &t : tables)
        m_spareColumns = std::max(m_spareColumns, int(t.columns.size()));
    QStringList values, marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    for (int p = 0; p < m_spareColumns; ++p) {
        values << QStringLiteral("v%1").arg(p);
        marks << QStringLiteral("?");
    }
    m_dst.exec(QStringLiteral("CREATE TEMP TABLE %1 (id INTEGER PRIMARY KEY, src TEXT, rid INTEGER, n INTEGER, placed INTEGER NOT NULL "
                              "DEFAULT 0, excused INTEGER NOT NULL DEFAULT 0%2)")
                   .arg(kSpare, values.isEmpty() ? QString() : QStringLiteral(", ") + values.join(QStringLiteral(", "))));
    m_dst.exec(QStringLiteral("CREATE INDEX temp.%1_rid ON %1 (rid)").arg(kSpare));
    m_addSpare.emplace(m_dst.prepare(QStringLiteral("INSERT INTO temp.%1 (src, rid, n%2) VALUES (%3)")
                                         .arg(kSpare, values.isEmpty() ? QString() : QStringLiteral(", ") + values.join(QStringLiteral(", ")),
                                              marks.join(QStringLiteral(", ")))));
}

RowWitness::~RowWitness()
{
    m_addSpare.reset();
    try {
        for (const Witness &w : m_witnesses)
            m_dst.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(w.temp));
        m_dst.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(kSpare));
    } catch (const DbError &) {
    }
}

int RowWitness::tableOf(const QString &name) const
{
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (m_tables[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QList<int> RowWitness::witnessesOf(int table) const
{
    QList<int> out;
    for (int w = 0; w < m_witnesses.size(); ++w)
        if (m_witnesses.at(w).table == table)
            out << w;
    return out;
}

bool RowWitness::witnessed(int table) const
{
    return !witnessesOf(table).isEmpty();
}

void RowWitness::addIndex(const PageSalvage &pages, const IndexPlan &plan)
{
    const int t = tableOf(plan.table);
    if (t < 0 || m_tables[size_t(t)].withoutRowid || plan.root == 0)
        return;
    if (!plan.canWitness()) {
        if (!pages.indexEntries(plan.root, {}))
            m_unreadable << plan.name;
        return;
    }
    const int keys = int(plan.positions.size());
    const QString temp = QStringLiteral("salvage_witness_%1").arg(m_witnesses.size());
    QStringList columns{QStringLiteral("rid INTEGER")};
    for (int k = 0; k < keys; ++k)
        columns << QStringLiteral("k%1").arg(k);
    m_dst.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(temp, columns.join(QStringLiteral(", "))));
    bool shaped = true;
    {
        Statement insert = m_dst.prepare(QStringLiteral("INSERT INTO temp.%1 VALUES (%2)").arg(temp, placeholders(keys + 1)));
        const bool whole = pages.indexEntries(plan.root, [&](const QVariantList &entry) {
            if (!shaped || entry.size() != keys + 1 || entry.last().typeId() != QMetaType::LongLong) {
                shaped = false;
                return;
            }
            QVariantList row{entry.last()};
            row.append(entry.mid(0, keys));
            insert.exec(row);
        });
        shaped = shaped && whole;
    }
    if (!shaped) {
        m_dst.exec(QStringLiteral("DROP TABLE temp.%1").arg(temp));
        m_unreadable << plan.name;
        return;
    }
    // Every question to a witness names a row number and asks for its keys:
    // an index over both answers it alone.
    QStringList covered{QStringLiteral("rid")};
    for (int k = 0; k < keys; ++k)
        covered << QStringLiteral("k%1").arg(k);
    m_dst.exec(QStringLiteral("CREATE INDEX temp.%1_rid ON %1 (%2)").arg(temp, covered.join(QStringLiteral(", "))));
    m_witnesses.append({t, plan, temp});
}

void RowWitness::addSpare(const QString &from, qint64 rowid, const QVariantList &values)
{
    // No tree's rows are from "" (never Null, which no comparison matches).
    QVariantList row{from.isNull() ? QStringLiteral("") : from, rowid, qint64(values.size())};
    for (int p = 0; p < m_spareColumns; ++p)
        row << (p < values.size() ? values.at(p) : QVariant());
    m_addSpare->exec(row);
}

// A condition that the row under alias, a row of rowTable, is the one the
// witness names at its number, with those values. The row's values are
// taken by their place in the row, as they lie in the file: a row of
// another table that holds the witness's table's row at the same places
// matches too.
QString RowWitness::rowMatches(int witness, const QString &alias, int rowTable) const
{
    const Witness &w = m_witnesses.at(witness);
    const CopyTable &own = m_tables[size_t(w.table)];
    const CopyTable &row = m_tables[size_t(rowTable)];
    QStringList conditions{QStringLiteral("w.rid = %1.rowid").arg(alias)};
    for (int k = 0; k < w.plan.positions.size(); ++k) {
        const int p = w.plan.positions.at(k);
        QString term;
        if (p == -1 || p == own.rowidColumn)
            term = alias + QStringLiteral(".rowid");
        else if (rowTable != w.table && p == row.rowidColumn)
            term = QStringLiteral("NULL"); // the row number's place holds Null in the file
        else
            term = row.columnAt(alias, p);
        if (term.isEmpty())
            return QStringLiteral("0");
        conditions << QStringLiteral("w.k%1 IS %2 COLLATE BINARY").arg(k).arg(term);
    }
    return QStringLiteral("EXISTS (SELECT 1 FROM temp.%1 w WHERE %2)").arg(w.temp, conditions.join(QStringLiteral(" AND ")));
}

// The same for a row no table took, under alias in the spare rows: a value
// the row lacks (it was written before its column was added) is its
// column's default, which the entry holds.
QString RowWitness::spareMatches(int witness, const QString &alias) const
{
    const Witness &w = m_witnesses.at(witness);
    const CopyTable &own = m_tables[size_t(w.table)];
    QStringList conditions{QStringLiteral("w.rid = %1.rid").arg(alias)};
    for (int k = 0; k < w.plan.positions.size(); ++k) {
        const int p = w.plan.positions.at(k);
        if (p == -1 || p == own.rowidColumn)
            conditions << QStringLiteral("w.k%1 IS %2.rid").arg(k).arg(alias);
        else if (p >= m_spareColumns)
            return QStringLiteral("0");
        else
            conditions << QStringLiteral("(%1.n <= %2 OR w.k%3 IS %1.v%2)").arg(alias).arg(p).arg(k);
    }
    return QStringLiteral("EXISTS (SELECT 1 FROM temp.%1 w WHERE %2)").arg(w.temp, conditions.join(QStringLiteral(" AND ")));
}

namespace {

// Every witness of a table, as one condition.
template <typename Each>
QString allOf(const QList<int> &witnesses, Each each)
{
    QStringList all;
    for (const int w : witnesses)
        all << each(w);
    return all.isEmpty() ? QStringLiteral("0") : all.join(QStringLiteral(" AND "));
}

} // namespace

bool RowWitness::holds(int table, qint64 rowid) const
{
    return m_dst.first(QStringLiteral("SELECT 1 FROM main.%1 WHERE rowid = ?").arg(quoted(m_tables[size_t(table)].name)), {rowid})
        .has_value();
}

void RowWitness::toSpare(int table, qint64 rowid, bool excused)
{
    const CopyTable &t = m_tables[size_t(table)];
    QStringList into, values;
    for (int p = 0; p < t.columns.size() && p < m_spareColumns; ++p) {
        into << QStringLiteral("v%1").arg(p);
        values << (p == t.rowidColumn ? QStringLiteral("NULL") : QStringLiteral("a.") + t.columns.at(p));
    }
    m_dst.exec(QStringLiteral("INSERT INTO temp.%1 (src, rid, n, excused%2) SELECT ?, a.rowid, ?, ?%3 FROM main.%4 a WHERE a.rowid = ?")
                   .arg(kSpare, into.isEmpty() ? QString() : QStringLiteral(", ") + into.join(QStringLiteral(", ")),
                        values.isEmpty() ? QString() : QStringLiteral(", ") + values.join(QStringLiteral(", ")), quoted(t.name)),
               {t.name, qint64(t.columns.size()), excused ? 1 : 0, rowid});
    m_dst.exec(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(quoted(t.name)), {rowid});
}

bool RowWitness::moveRow(int from, int to, qint64 rowid)
{
    const CopyTable &a = m_tables[size_t(from)];
    const CopyTable &b = m_tables[size_t(to)];
    QStringList into{QStringLiteral("rowid")}, values{QStringLiteral("a.rowid")};
    for (int p = 0; p < std::min(a.columns.size(), b.columns.size()); ++p) {
        if (p == b.rowidColumn)
            continue;
        into << b.columns.at(p);
        values << (p == a.rowidColumn ? QStringLiteral("NULL") : QStringLiteral("a.") + a.columns.at(p));
    }
    try {
        return m_dst.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM main.%4 a WHERE a.rowid = ?")
                              .arg(quoted(b.name), into.join(','), values.join(','), quoted(a.name)),
                          {rowid}) > 0;
    } catch (const DbError &) {
        return false;
    }
}

// The rows of a table its witnesses do not all name there with those values.
QList<qint64> RowWitness::straysOf(int table) const
{
    QList<qint64> strays;
    for (const auto &r : m_dst.query(QStringLiteral("SELECT a.rowid FROM main.%1 a WHERE NOT (%2)")
                                         .arg(quoted(m_tables[size_t(table)].name), allOf(witnessesOf(table), [&](int w) {
                                                  return rowMatches(w, QStringLiteral("a"), table);
                                              }))))
        strays << r.value(0).toLongLong();
    return strays;
}

// The numbers a table's witnesses name that it lacks.
QSet<qint64> RowWitness::missingOf(int table) const
{
    QSet<qint64> missing;
    for (const int w : witnessesOf(table))
        for (const auto &r : m_dst.query(QStringLiteral("SELECT DISTINCT w.rid FROM temp.%1 w WHERE NOT EXISTS (SELECT 1 FROM main.%2 a "
                                                        "WHERE a.rowid = w.rid)")
                                             .arg(m_witnesses.at(w).temp, quoted(m_tables[size_t(table)].name))))
            missing.insert(r.value(0).toLongLong());
    return missing;
}

// The rows a table took that its own witnesses do not name, there and
// with those values, and that another table's witnesses do: they are that
// table's. A row that table already holds as named is a second copy of it.
// The others stay, held two ways.
void RowWitness::claimStrays(SalvageLedger &ledger)
{
    for (size_t t = 0; t < m_tables.size(); ++t) {
        if (!witnessed(int(t)))
            continue;
        const CopyTable &table = m_tables[t];
        for (const qint64 rowid : straysOf(int(t))) {
            int owner = -1;
            for (size_t u = 0; u < m_tables.size() && owner < 0; ++u) {
                if (u == t || !witnessed(int(u)))
                    continue;
                if (m_dst.first(QStringLiteral("SELECT 1 FROM main.%1 a WHERE a.rowid = ? AND %2")
                                    .arg(quoted(table.name), allOf(witnessesOf(int(u)), [&](int w) {
                                             return rowMatches(w, QStringLiteral("a"), int(t));
                                         })),
                                {rowid}))
                    owner = int(u);
            }
            if (owner < 0) {
                m_strays[t] << rowid;
                continue;
            }
            m_touched[t] = m_touched[size_t(owner)] = true;
            const bool ownerHoldsIt =
                m_dst.first(QStringLiteral("SELECT 1 FROM main.%1 a WHERE a.rowid = ? AND %2")
                                .arg(quoted(m_tables[size_t(owner)].name),
                                     allOf(witnessesOf(owner), [&](int w) { return rowMatches(w, QStringLiteral("a"), owner); })),
                            {rowid})
                    .has_value();
            if (!ownerHoldsIt) {
                // What the owner holds at that number is not its row.
                if (holds(owner, rowid))
                    toSpare(owner, rowid, false);
                // A row its owner refuses is among the owner's missing ones.
                if (!moveRow(int(t), owner, rowid)) {
                    toSpare(int(t), rowid, true);
                    continue;
                }
                ledger.readByPages();
            }
            m_dst.exec(QStringLiteral("DELETE FROM main.%1 WHERE rowid = ?").arg(quoted(table.name)), {rowid});
        }
    }
}

// The rows a table's witnesses name that it lacks, or holds with other
// values, brought back from the rows no table took.
void RowWitness::bringBack(SalvageLedger &ledger)
{
    for (size_t u = 0; u < m_tables.size(); ++u) {
        if (!witnessed(int(u)))
            continue;
        CopyTable &table = m_tables[u];
        m_missing[u] = missingOf(int(u));
        QList<qint64> wanted = m_missing[u].values();
        wanted << m_strays[u];
        if (wanted.isEmpty())
            continue;
        QStringList values;
        for (int p = 0; p < m_spareColumns; ++p)
            values << QStringLiteral("s.v%1").arg(p);
        const QString find = QStringLiteral("SELECT s.id, s.n%1 FROM temp.%2 s WHERE s.rid = ? AND s.placed = 0 AND s.n <= %3 AND %4 LIMIT 1")
                                 .arg(values.isEmpty() ? QString() : QStringLiteral(", ") + values.join(QStringLiteral(", ")), kSpare)
                                 .arg(table.columns.size())
                                 .arg(allOf(witnessesOf(int(u)), [&](int w) { return spareMatches(w, QStringLiteral("s")); }));
        for (const qint64 rowid : wanted) {
            const auto found = m_dst.first(find, {rowid});
            if (!found)
                continue;
            m_touched[u] = true;
            const qint64 id = found->value(0).toLongLong();
            const QVariantList row = found->values().mid(2, int(found->value(1).toLongLong()));
            if (holds(int(u), rowid)) {
                // The row held at that number is the file's other way of holding it.
                toSpare(int(u), rowid, true);
                ++m_replaced[u];
            }
            const bool placed = table.insert(m_dst, rowid, row);
            m_dst.exec(QStringLiteral("UPDATE temp.%1 SET %2 = 1 WHERE id = ?").arg(kSpare, placed ? QStringLiteral("placed") : QStringLiteral("excused")),
                       {id});
            if (placed)
                ledger.readByPages();
        }
    }
}

// The rows no table took that are left: none is lost that stands in the
// copy as it was found (the same number and values, in the table whose
// pages held it, or for a page no tree holds in any table of its shape), or
// that a table's witnesses name (it is among that table's
// missing rows); the others are lost under the table whose pages held
// them, or as no table's.
void RowWitness::countSpares(SalvageLedger &ledger)
{
    const QString open = QStringLiteral("UPDATE temp.%1 SET excused = 1 WHERE placed = 0 AND excused = 0").arg(kSpare);
    for (const CopyTable &t : m_tables) {
        if (t.withoutRowid)
            continue;
        QStringList same{QStringLiteral("v.rowid = %1.rid").arg(kSpare)};
        for (int p = 0; p < t.columns.size() && p < m_spareColumns; ++p)
            if (p != t.rowidColumn)
                same << QStringLiteral("v.%1 IS %2.v%3 COLLATE BINARY").arg(t.columns.at(p), kSpare).arg(p);
        // A row that a table's pages held stands only in that table; one
        // of a page no tree holds, in any table of its shape.
        m_dst.exec(open + QStringLiteral(" AND n = %1 AND (src = '' OR src = ?) AND EXISTS (SELECT 1 FROM main.%2 v WHERE %3)")
                              .arg(t.columns.size())
                              .arg(quoted(t.name), same.join(QStringLiteral(" AND "))),
                   {t.name});
    }
    for (size_t u = 0; u < m_tables.size(); ++u) {
        if (!witnessed(int(u)))
            continue;
        const QList<int> own = witnessesOf(int(u));
        m_dst.exec(open + QStringLiteral(" AND n <= %1 AND NOT EXISTS (SELECT 1 FROM main.%2 a WHERE a.rowid = %3.rid) AND %4")
                              .arg(m_tables[u].columns.size())
                              .arg(quoted(m_tables[u].name), kSpare, allOf(own, [&](int w) { return spareMatches(w, kSpare); })));
    }
    for (const auto &r : m_dst.query(QStringLiteral("SELECT src, count(*) FROM temp.%1 WHERE placed = 0 AND excused = 0 GROUP BY src").arg(kSpare))) {
        const QString from = r.value(0).toString();
        if (from.isEmpty())
            ledger.rowsOfNoTable(r.value(1).toLongLong());
        else
            ledger.table(from).spareLost += r.value(1).toLongLong();
    }
}

void RowWitness::settle(SalvageLedger &ledger)
{
    m_strays.assign(m_tables.size(), {});
    m_missing.assign(m_tables.size(), {});
    m_touched.assign(m_tables.size(), false);
    claimStrays(ledger);
    bringBack(ledger);
    // What is left: counted again where rows came or went.
    for (size_t u = 0; u < m_tables.size(); ++u) {
        if (!witnessed(int(u)))
            continue;
        SalvageLedger::Account &account = ledger.table(m_tables[u].name);
        account.witnessed = true;
        account.missing = m_touched[u] ? missingOf(int(u)) : m_missing[u];
        account.twoWays = (m_touched[u] ? straysOf(int(u)).size() : m_strays[u].size()) + m_replaced[u];
    }
    countSpares(ledger);
}

QStringList RowWitness::disagreeing(const SalvageLedger &ledger) const
{
    // A table whose rows are not told lost or held two ways has every row
    // named by each witness, with its values, and no row missing: a witness
    // disagrees then only by naming more rows than the table holds.
    QStringList out = m_unreadable;
    for (const Witness &w : m_witnesses) {
        const QString table = m_tables[size_t(w.table)].name;
        if (!ledger.told(table) &&
            m_dst.scalar(QStringLiteral("SELECT count(*) FROM temp.%1").arg(w.temp)).toLongLong() !=
                m_dst.scalar(QStringLiteral("SELECT count(*) FROM main.%1").arg(quoted(table))).toLongLong())
            out << w.plan.name;
    }
    return out;
}

} // namespace dk
