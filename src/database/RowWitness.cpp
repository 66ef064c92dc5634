#include "RowWitness.h"

#include "SalvageLedger.h"

#include "platform/db/SchemaSql.h"
#include "platform/db/ValueDigest.h"
#include "platform/db/SqlNames.h"

#include <algorithm>

namespace dk {

using namespace db;

// Every name that reaches the SQL below (the file's tables and columns, the
// spare table's) is quoted and joined on, never put through a text's
// placeholders: a name of the file may hold anything.

namespace {

QString quoted(const QString &name) { return schema_sql::quoteIdent(name); }
QString spareColumn(int position) { return QStringLiteral("v") + QString::number(position); }
QString listAfterComma(const QStringList &items) { return items.isEmpty() ? QString() : QStringLiteral(", ") + items.join(QStringLiteral(", ")); }

} // namespace

RowWitness::RowWitness(Database &dst, std::vector<CopyTable> &tables)
    : m_dst(dst),
      m_tables(tables),
      m_witnessesOf(tables.size()),
      m_witnessIds(tables.size()),
      m_verdicts(tables.size()),
      m_replaced(tables.size()),
      m_named(tables.size()),
      m_cut(tables.size()),
      m_unread(tables.size()),
      m_touched(tables.size(), false)
{
    for (const CopyTable &t : tables)
        m_spareColumns = std::max(m_spareColumns, t.layout.width());
    // A name that no table or index of the copy, nor of the file, has yet.
    QString name = QStringLiteral("salvage_spare");
    const auto taken = [&](const QString &n) {
        return m_dst.first(QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = ? COLLATE NOCASE"), {n}).has_value();
    };
    for (int n = 1; taken(name) || taken(name + QStringLiteral("_rid")); ++n)
        name = QStringLiteral("salvage_spare_") + QString::number(n);
    m_spare = quoted(name);
    QStringList values, marks{QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")};
    for (int p = 0; p < m_spareColumns; ++p) {
        values << spareColumn(p);
        marks << QStringLiteral("?");
    }
    m_dst.exec(QStringLiteral("CREATE TABLE main.") + m_spare +
               QStringLiteral(" (id INTEGER PRIMARY KEY, src TEXT, rid INTEGER, n INTEGER, placed INTEGER NOT NULL DEFAULT 0, "
                              "excused INTEGER NOT NULL DEFAULT 0") +
               listAfterComma(values) + QStringLiteral(")"));
    m_dst.exec(QStringLiteral("CREATE INDEX main.") + quoted(name + QStringLiteral("_rid")) + QStringLiteral(" ON ") + m_spare +
               QStringLiteral(" (rid)"));
    m_addSpare.emplace(m_dst, QStringLiteral("INSERT INTO main.") + m_spare + QStringLiteral(" (src, rid, n") + listAfterComma(values) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
}

RowWitness::~RowWitness()
{
    m_addSpare.reset();
    try {
        m_dst.exec(QStringLiteral("DROP TABLE IF EXISTS main.") + m_spare);
    } catch (const DbError &) {
    }
}

int RowWitness::tableOf(const QString &name) const
{
    for (size_t i = 0; i < m_tables.size(); ++i)
        if (sameSqlName(m_tables[i].name, name))
            return int(i);
    return -1;
}

void RowWitness::nameRows(const QStringList &findings, const QList<IndexPlan> &plans)
{
    // The check names a row by its place among its table's rows; the copy
    // holds the rows of the file the check read, in the same order.
    std::vector<QSet<qint64>> places(m_tables.size());
    for (const auto &[place, index] : rowsNamedByFindings(findings))
        for (const IndexPlan &plan : plans)
            if (sameSqlName(plan.name, index))
                if (const int t = tableOf(plan.table); t >= 0 && m_tables[size_t(t)].numbered())
                    places[size_t(t)].insert(place);
    for (size_t t = 0; t < m_tables.size(); ++t) {
        if (places[t].isEmpty())
            continue;
        const QString &rowid = m_tables[t].rowid();
        qint64 place = 0;
        m_dst.scan(QStringLiteral("SELECT ") + rowid + QStringLiteral(" FROM main.") + quoted(m_tables[t].name) + QStringLiteral(" ORDER BY ") + rowid, {},
                   [&](const ScanRow &r) {
                       if (places[t].contains(++place))
                           m_named[t].insert(r.integer(0));
                       return true;
                   });
    }
}

void RowWitness::addIndex(const PageSalvage &pages, const IndexPlan &plan)
{
    const int t = tableOf(plan.table);
    if (t < 0 || !m_tables[size_t(t)].numbered() || plan.root == 0)
        return;
    if (!plan.canWitness() || m_witnessesOf[size_t(t)].size() >= TableWitnesses::kMost) {
        if (!pages.indexEntries(plan.root, {}))
            m_unreadable << plan.name;
        return;
    }
    auto entries = std::make_unique<IndexEntries>(int(plan.positions.size()));
    const bool whole = pages.indexKeys(plan.root, entries->keys(), [&](qint64 rowid, const quint32 *digests) { entries->add(rowid, digests); });
    if (!whole) {
        m_unreadable << plan.name;
        return;
    }
    entries->seal();
    Witness witness{t, plan, std::move(entries), false, {}};
    // Its entries at the rows the check names, whole, to be weighed value by value.
    const QSet<qint64> &named = m_named[size_t(t)];
    if (!named.isEmpty())
        pages.indexEntries(plan.root, [&](const QVariantList &entry) {
            if (const qint64 rowid = entry.last().toLongLong(); named.contains(rowid))
                witness.named.emplace(rowid, entry);
        });
    m_witnessesOf[size_t(t)].add(witness.entries.get(), plan.positions);
    m_witnessIds[size_t(t)].push_back(int(m_witnesses.size()));
    m_witnesses.push_back(std::move(witness));
}

void RowWitness::addSpare(const QString &from, qint64 rowid, const QVariantList &values)
{
    // No tree's rows are from "" (never Null, which no comparison matches).
    QVariantList row{from.isNull() ? QStringLiteral("") : from, rowid, qint64(values.size())};
    for (int p = 0; p < m_spareColumns; ++p)
        row << (p < values.size() ? values.at(p) : QVariant());
    m_addSpare->exec(row);
}

QStringList RowWitness::keyTerms(int table, std::vector<bool> *absent) const
{
    const CopyTable &t = m_tables[size_t(table)];
    const QVector<int> &positions = m_witnessesOf[size_t(table)].positions();
    QStringList terms{t.rowid()};
    absent->assign(size_t(positions.size()), false);
    for (int s = 0; s < positions.size(); ++s) {
        const int c = positions.at(s);
        if (c == -1 || c == t.layout.rowidColumn) {
            terms << t.rowid();
        } else if (c >= 0 && c < t.columns.size()) {
            terms << t.columns.at(c);
        } else {
            terms << QStringLiteral("NULL");
            (*absent)[size_t(s)] = true;
        }
    }
    return terms;
}

bool RowWitness::tableSpeaks(int table, qint64 rowid) const
{
    if (m_cut[size_t(table)].contains(rowid))
        return false;
    const QList<PageSalvage::Gap> &gaps = m_unread[size_t(table)];
    return std::none_of(gaps.begin(), gaps.end(), [rowid](const PageSalvage::Gap &g) { return g.holds(rowid); });
}

// The table's rows, read once in the order of their numbers, set beside
// its witnesses' entries, walked in the same order.
RowWitness::Verdicts RowWitness::weighTable(int table)
{
    Verdicts verdicts;
    const CopyTable &t = m_tables[size_t(table)];
    const TableWitnesses &witnesses = m_witnessesOf[size_t(table)];
    const int n = witnesses.size();
    const QVector<int> &positions = witnesses.positions();
    std::vector<bool> absent;
    const QStringList terms = keyTerms(table, &absent);
    std::vector<qsizetype> cursor(static_cast<size_t>(n), 0);
    TableWitnesses::Ranges ranges(static_cast<size_t>(n));
    std::vector<WitnessKey> keys(size_t(positions.size()));
    // The entries at a number, from where each witness's walk stands.
    const auto take = [&](qint64 rowid) {
        for (int w = 0; w < n; ++w) {
            const IndexEntries &e = witnesses.entries(w);
            qsizetype last = cursor[size_t(w)];
            while (last < e.size() && e.rowid(last) == rowid)
                ++last;
            ranges[size_t(w)] = {cursor[size_t(w)], last};
            cursor[size_t(w)] = last;
        }
    };
    const auto record = [&](qint64 rowid, const RowVote &vote) {
        if (vote.verdict == RowVote::Verdict::Missing)
            verdicts.missing << rowid;
        else if (vote.verdict == RowVote::Verdict::TwoWays)
            verdicts.twoWays << rowid;
        verdicts.outvoted |= vote.outvoted;
    };
    // The numbers the witnesses name below a row of the table (all that are
    // left, after the last), which the table lacks.
    const auto namedBelow = [&](qint64 limit, bool all) {
        for (;;) {
            bool any = false;
            qint64 next = 0;
            for (int w = 0; w < n; ++w) {
                const IndexEntries &e = witnesses.entries(w);
                if (cursor[size_t(w)] < e.size() && (!any || e.rowid(cursor[size_t(w)]) < next)) {
                    next = e.rowid(cursor[size_t(w)]);
                    any = true;
                }
            }
            if (!any || (!all && next >= limit))
                return;
            take(next);
            record(next, witnesses.weigh(ranges, false, nullptr, tableSpeaks(table, next)));
        }
    };
    m_dst.scan(QStringLiteral("SELECT ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" FROM main.") + quoted(t.name) +
                   QStringLiteral(" ORDER BY ") + t.rowid(),
               {}, [&](const ScanRow &row) {
                   const qint64 rowid = row.integer(0);
                   namedBelow(rowid, false);
                   take(rowid);
                   for (size_t s = 0; s < keys.size(); ++s)
                       keys[s] = absent[s] ? WitnessKey{} : WitnessKey{WitnessKey::Kind::Value, row.digest(int(s) + 1)};
                   record(rowid, witnesses.weigh(ranges, true, keys.data()));
                   return true;
               });
    namedBelow(0, true);
    if (!m_named[size_t(table)].isEmpty())
        recheck(table, verdicts);
    return verdicts;
}

// A row the engine's check names may differ from its entries where their
// digests agree by chance: its values and each witness's entries for it
// are compared whole, and it is weighed again on that word alone.
void RowWitness::recheck(int table, Verdicts &verdicts)
{
    const CopyTable &t = m_tables[size_t(table)];
    const std::vector<int> &ids = m_witnessIds[size_t(table)];
    std::vector<bool> absent;
    const QStringList terms = keyTerms(table, &absent);
    for (const qint64 rowid : m_named[size_t(table)]) {
        const QList<QVariantList> held = storedRows(QStringLiteral("SELECT ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" FROM main.") +
                                                        quoted(t.name) + QStringLiteral(" WHERE ") + t.rowid() + QStringLiteral(" = ?"),
                                                    {rowid});
        const bool present = !held.isEmpty();
        // Each entry's keys as 0 where the row holds that very value, 1 where not.
        std::vector<IndexEntries> exact;
        exact.reserve(ids.size());
        TableWitnesses witnesses;
        for (const int id : ids) {
            const Witness &w = m_witnesses[size_t(id)];
            exact.emplace_back(int(w.plan.positions.size()));
            std::vector<quint32> same(w.plan.positions.size(), 0);
            for (auto [e, end] = w.named.equal_range(rowid); e != end; ++e) {
                for (int k = 0; k < w.plan.positions.size(); ++k) {
                    const int slot = int(m_witnessesOf[size_t(table)].positions().indexOf(w.plan.positions.at(k)));
                    same[size_t(k)] = present && !absent[size_t(slot)] && sameValue(e->second.value(k), held.first().value(slot + 1)) ? 0 : 1;
                }
                exact.back().add(rowid, same.data());
            }
            exact.back().seal();
            witnesses.add(&exact.back(), w.plan.positions);
        }
        std::vector<WitnessKey> keys;
        for (const bool a : absent)
            keys.push_back(a ? WitnessKey{} : WitnessKey{WitnessKey::Kind::Value, 0});
        const RowVote vote = witnesses.weigh(witnesses.rangesAt(rowid), present, keys.data(), tableSpeaks(table, rowid));
        verdicts.missing.removeAll(rowid);
        verdicts.twoWays.removeAll(rowid);
        if (vote.verdict == RowVote::Verdict::Missing)
            verdicts.missing << rowid;
        else if (vote.verdict == RowVote::Verdict::TwoWays)
            verdicts.twoWays << rowid;
        verdicts.outvoted |= vote.outvoted;
    }
}

// A key of a row as it lies in the file, at a column of a table (its
// number; -1 the row id). A row a table took is taken by the positions of
// its record there: a row of another table that holds this table's row at
// the same positions is this table's too, with Null where its own row id
// stood. A row no table took lacks the values of columns added after it
// was written; a virtual generated column's value is no record's.
WitnessKey RowWitness::keyOf(const FileRow &row, int table, int column) const
{
    const auto value = [](quint32 d) { return WitnessKey{WitnessKey::Kind::Value, d}; };
    const CopyTable &t = m_tables[size_t(table)];
    if (column == -1 || column == t.layout.rowidColumn)
        return value(digest::ofInteger(row.rowid));
    const int position = column >= 0 && column < t.columns.size() ? t.layout.positionOf(column) : -1;
    if (position < 0)
        return WitnessKey{WitnessKey::Kind::Any, 0};
    if (row.table >= 0 && row.table != table && m_tables[size_t(row.table)].rowidAt(position))
        return value(digest::ofNull());
    if (position < row.values.size())
        return value(valueDigest(row.values.at(position)));
    return row.table >= 0 ? WitnessKey{} : WitnessKey{WitnessKey::Kind::Any, 0};
}

bool RowWitness::namedBy(int table, const FileRow &row) const
{
    const TableWitnesses &witnesses = m_witnessesOf[size_t(table)];
    if (witnesses.size() == 0 || (row.table < 0 && row.values.size() > m_tables[size_t(table)].layout.width()))
        return false;
    std::vector<WitnessKey> keys;
    for (const int p : witnesses.positions())
        keys.push_back(keyOf(row, table, p));
    const RowVote vote = witnesses.weigh(witnesses.rangesAt(row.rowid), true, keys.data());
    return vote.verdict == RowVote::Verdict::Stands && vote.naming > 0;
}

// A row's record as the copy holds it: Null where the row id stands.
QString RowWitness::recordTerms(int table, const QString &alias) const
{
    const CopyTable &t = m_tables[size_t(table)];
    QStringList terms;
    for (int p = 0; p < t.layout.width(); ++p)
        terms << (t.rowidAt(p) ? QStringLiteral("NULL") : alias + t.columns.at(t.columnAt(p)));
    return terms.join(QStringLiteral(", "));
}

QList<QVariantList> RowWitness::storedRows(const QString &sql, const QVariantList &params) const
{
    QList<QVariantList> rows;
    m_dst.scan(sql, params, [&](const ScanRow &r) {
        QVariantList values;
        for (int c = 0; c < r.size(); ++c)
            values << r.value(c);
        rows << values;
        return true;
    });
    return rows;
}

std::optional<RowWitness::FileRow> RowWitness::rowOf(int table, qint64 rowid) const
{
    const CopyTable &t = m_tables[size_t(table)];
    const QList<QVariantList> r = storedRows(QStringLiteral("SELECT ") + recordTerms(table, QString()) + QStringLiteral(" FROM main.") +
                                                 quoted(t.name) + QStringLiteral(" WHERE ") + t.rowid() + QStringLiteral(" = ?"),
                                             {rowid});
    if (r.isEmpty())
        return std::nullopt;
    return FileRow{rowid, r.first(), table};
}

bool RowWitness::holds(int table, qint64 rowid) const
{
    const CopyTable &t = m_tables[size_t(table)];
    return m_dst.first(QStringLiteral("SELECT 1 FROM main.") + quoted(t.name) + QStringLiteral(" WHERE ") + t.rowid() + QStringLiteral(" = ?"), {rowid})
        .has_value();
}

void RowWitness::toSpare(int table, qint64 rowid, bool excused)
{
    const CopyTable &t = m_tables[size_t(table)];
    QStringList into;
    for (int p = 0; p < t.layout.width() && p < m_spareColumns; ++p)
        into << spareColumn(p);
    m_dst.exec(QStringLiteral("INSERT INTO main.") + m_spare + QStringLiteral(" (src, rid, n, excused") + listAfterComma(into) +
                   QStringLiteral(") SELECT ?, a.") + t.rowid() + QStringLiteral(", ?, ?, ") + recordTerms(table, QStringLiteral("a.")) +
                   QStringLiteral(" FROM main.") + quoted(t.name) + QStringLiteral(" a WHERE a.") + t.rowid() + QStringLiteral(" = ?"),
               {t.name, qint64(t.layout.width()), excused ? 1 : 0, rowid});
    m_dst.exec(QStringLiteral("DELETE FROM main.") + quoted(t.name) + QStringLiteral(" WHERE ") + t.rowid() + QStringLiteral(" = ?"), {rowid});
}

bool RowWitness::moveRow(int from, int to, qint64 rowid)
{
    const CopyTable &a = m_tables[size_t(from)];
    const CopyTable &b = m_tables[size_t(to)];
    QStringList into{b.rowid()}, values{QStringLiteral("a.") + a.rowid()};
    for (const int p : b.writtenPositions(a.layout.width())) {
        into << b.columns.at(b.columnAt(p));
        values << (a.rowidAt(p) ? QStringLiteral("NULL") : QStringLiteral("a.") + a.columns.at(a.columnAt(p)));
    }
    try {
        return m_dst.exec(QStringLiteral("INSERT INTO main.") + quoted(b.name) + QStringLiteral(" (") + into.join(QLatin1Char(',')) +
                              QStringLiteral(") SELECT ") + values.join(QLatin1Char(',')) + QStringLiteral(" FROM main.") + quoted(a.name) +
                              QStringLiteral(" a WHERE a.") + a.rowid() + QStringLiteral(" = ?"),
                          {rowid}) > 0;
    } catch (const DbError &e) {
        rethrowSystemCause(e);
        return false;
    }
}

// The rows a table took that its own witnesses do not stand with, and that
// another table's witnesses name there, with those values: they are that
// table's. A row that table already holds as named is a second copy of
// it. The others stay, held two ways.
void RowWitness::claimStrays(SalvageLedger &ledger)
{
    for (size_t t = 0; t < m_tables.size(); ++t) {
        if (!witnessed(int(t)))
            continue;
        const CopyTable &table = m_tables[t];
        const QList<qint64> strays = m_verdicts[t].twoWays;
        for (const qint64 rowid : strays) {
            const std::optional<FileRow> row = rowOf(int(t), rowid);
            if (!row)
                continue;
            int owner = -1;
            for (size_t u = 0; u < m_tables.size() && owner < 0; ++u)
                if (u != t && namedBy(int(u), *row))
                    owner = int(u);
            if (owner < 0)
                continue;
            m_touched[t] = m_touched[size_t(owner)] = true;
            const std::optional<FileRow> held = rowOf(owner, rowid);
            if (!held || !namedBy(owner, *held)) {
                // What the owner holds at that number is not its row.
                if (held)
                    toSpare(owner, rowid, false);
                // A row its owner refuses is among the owner's missing ones.
                if (!moveRow(int(t), owner, rowid)) {
                    toSpare(int(t), rowid, true);
                    continue;
                }
                ledger.readByPages();
            }
            m_dst.exec(QStringLiteral("DELETE FROM main.") + quoted(table.name) + QStringLiteral(" WHERE ") + table.rowid() + QStringLiteral(" = ?"),
                       {rowid});
        }
    }
}

// The rows a table's witnesses name that it lacks, or holds with other
// values, brought back from the rows no table took.
void RowWitness::bringBack(SalvageLedger &ledger)
{
    QStringList values;
    for (int p = 0; p < m_spareColumns; ++p)
        values << QStringLiteral("s.") + spareColumn(p);
    const QString find = QStringLiteral("SELECT s.id, s.n") + listAfterComma(values) + QStringLiteral(" FROM main.") + m_spare +
                         QStringLiteral(" s WHERE s.rid = ? AND s.placed = 0 AND s.n <= ? ORDER BY s.id");
    for (size_t u = 0; u < m_tables.size(); ++u) {
        if (!witnessed(int(u)))
            continue;
        CopyTable &table = m_tables[u];
        if (m_touched[u])
            m_verdicts[u] = weighTable(int(u));
        const QList<qint64> wanted = m_verdicts[u].missing + m_verdicts[u].twoWays;
        for (const qint64 rowid : wanted) {
            for (const QVariantList &found : storedRows(find, {rowid, qint64(table.layout.width())})) {
                const FileRow row{rowid, found.mid(2, int(found.value(1).toLongLong())), -1};
                if (!namedBy(int(u), row))
                    continue;
                m_touched[u] = true;
                if (holds(int(u), rowid)) {
                    // The row held at that number is the file's other way of holding it.
                    toSpare(int(u), rowid, true);
                    m_replaced[u].insert(rowid);
                }
                const bool placed = table.insert(m_dst, rowid, row.values);
                m_dst.exec(QStringLiteral("UPDATE main.") + m_spare + (placed ? QStringLiteral(" SET placed = 1") : QStringLiteral(" SET excused = 1")) +
                               QStringLiteral(" WHERE id = ?"),
                           {found.value(0)});
                if (placed)
                    ledger.readByPages();
                break;
            }
        }
    }
}

// The rows no table took that are left: none is lost that stands in the
// copy as it was found (the same number and values, in the table whose
// pages held it, or for a page no tree holds in any table of its shape), or
// that a table's witnesses name (it is among that table's missing rows);
// the others are lost under the table whose pages held them, or as no
// table's.
void RowWitness::countSpares(SalvageLedger &ledger)
{
    const QString open = QStringLiteral("UPDATE main.") + m_spare + QStringLiteral(" SET excused = 1 WHERE placed = 0 AND excused = 0");
    for (const CopyTable &t : m_tables) {
        if (!t.numbered())
            continue;
        QStringList same{QStringLiteral("v.") + t.rowid() + QStringLiteral(" = ") + m_spare + QStringLiteral(".rid")};
        for (int p = 0; p < t.layout.width() && p < m_spareColumns; ++p)
            if (!t.rowidAt(p))
                same << QStringLiteral("v.") + t.columns.at(t.columnAt(p)) + QStringLiteral(" IS ") + m_spare + QLatin1Char('.') + spareColumn(p) +
                            QStringLiteral(" COLLATE BINARY");
        m_dst.exec(open + QStringLiteral(" AND n = ? AND (src = '' OR src = ?) AND EXISTS (SELECT 1 FROM main.") + quoted(t.name) +
                       QStringLiteral(" v WHERE ") + same.join(QStringLiteral(" AND ")) + QStringLiteral(")"),
                   {qint64(t.layout.width()), t.name});
    }
    QStringList values;
    for (int p = 0; p < m_spareColumns; ++p)
        values << spareColumn(p);
    for (const QVariantList &r : storedRows(QStringLiteral("SELECT id, rid, n") + listAfterComma(values) + QStringLiteral(" FROM main.") + m_spare +
                                            QStringLiteral(" WHERE placed = 0 AND excused = 0"))) {
        const FileRow row{r.value(1).toLongLong(), r.mid(3, int(r.value(2).toLongLong())), -1};
        for (size_t u = 0; u < m_tables.size(); ++u) {
            if (witnessed(int(u)) && !holds(int(u), row.rowid) && namedBy(int(u), row)) {
                m_dst.exec(QStringLiteral("UPDATE main.") + m_spare + QStringLiteral(" SET excused = 1 WHERE id = ?"), {r.value(0)});
                break;
            }
        }
    }
    for (const Row &r : m_dst.query(QStringLiteral("SELECT src, count(*) FROM main.") + m_spare +
                                    QStringLiteral(" WHERE placed = 0 AND excused = 0 GROUP BY src"))) {
        const QString from = r.value(0).toString();
        if (from.isEmpty())
            ledger.rowsOfNoTable(r.value(1).toLongLong());
        else
            ledger.table(from).spareLost += r.value(1).toLongLong();
    }
}

void RowWitness::settle(SalvageLedger &ledger, const PageSalvage &pages)
{
    for (size_t t = 0; t < m_tables.size(); ++t) {
        if (!witnessed(int(t)))
            continue;
        m_cut[t] = ledger.table(m_tables[t].name).cut;
        for (const PageSalvage::Gap &g : pages.tree(m_tables[t].root).gaps)
            if (!SalvageLedger::filledByPages(g))
                m_unread[t] << g;
        m_verdicts[t] = weighTable(int(t));
    }
    claimStrays(ledger);
    bringBack(ledger);
    // What is left: weighed again where rows came or went.
    for (size_t u = 0; u < m_tables.size(); ++u) {
        if (!witnessed(int(u)))
            continue;
        if (m_touched[u])
            m_verdicts[u] = weighTable(int(u));
        const Verdicts &v = m_verdicts[u];
        SalvageLedger::Account &account = ledger.table(m_tables[u].name);
        account.witnessed = true;
        account.missing = QSet<qint64>(v.missing.begin(), v.missing.end());
        account.twoWays = QSet<qint64>(v.twoWays.begin(), v.twoWays.end()).unite(m_replaced[u]);
        const std::vector<int> &ids = m_witnessIds[u];
        for (size_t w = 0; w < ids.size(); ++w)
            if (v.outvoted & (quint64(1) << w))
                m_witnesses[size_t(ids[w])].outvoted = true;
    }
    countSpares(ledger);
}

QStringList RowWitness::builtAnew() const
{
    QStringList out = m_unreadable;
    for (const Witness &w : m_witnesses)
        if (w.outvoted)
            out << w.plan.name;
    return out;
}

} // namespace dk
