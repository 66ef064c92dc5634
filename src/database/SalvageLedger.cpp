/*
 * Tallies what a salvage lost, table by table, and passes it into a RepairOutcome. Callers fill
 * each Account through table() and the setters. lost() merges the numbered row sets so a row named
 * by several of them counts once, and into() reports the accounts in the order table() first
 * opened them.
 */
#include "SalvageLedger.h"

#include "RepairOutcome.h"

#include <algorithm>

namespace dk {

qint64 SalvageLedger::Account::lost() const
{
    QSet<qint64> numbered = cut;
    numbered.unite(dropped);
    if (!witnessed)
        return qint64(numbered.size()) + cutUnnumbered + spareLost;
    // Rows whose number could not be read are among the rows the indexes
    // name and the copy lacks, as far as those go.
    qsizetype namedOnly = 0;
    for (const qint64 r : missing)
        namedOnly += cut.contains(r) ? 0 : 1;
    numbered.unite(missing);
    // For example, cut {3}, missing {3, 8, 9} and two unnumbered cut rows give namedOnly 2, so
    // with nothing spare or dropped the loss is 3 rather than 5.
    return qint64(numbered.size()) + spareLost + std::max<qint64>(0, cutUnnumbered - qint64(namedOnly));
}

SalvageLedger::Account &SalvageLedger::table(const QString &name)
{
    auto it = m_accounts.find(name);
    if (it == m_accounts.end()) {
        // m_order keeps the order tables are first met, which the map, sorted by name, does not.
        m_order << name;
        it = m_accounts.emplace(name, Account()).first;
    }
    return it->second;
}

bool SalvageLedger::told(const QString &name) const
{
    const auto it = m_accounts.find(name);
    return it != m_accounts.end() && (it->second.anyLost() || !it->second.twoWays.isEmpty());
}

void SalvageLedger::settleGaps(const QString &name, const QList<db::PageSalvage::Gap> &gaps)
{
    Account &a = table(name);
    if (!std::all_of(gaps.begin(), gaps.end(), filledByPages))
        a.uncounted = true;
}

void SalvageLedger::into(RepairOutcome &out) const
{
    out.readByPages = out.readByPages || m_readByPages;
    for (const QString &name : m_order) {
        const Account &a = m_accounts.at(name);
        if (a.anyLost())
            out.lost.append({RecordsLost::Where::Table, name, a.uncounted && !a.witnessed ? -1 : a.lost()});
        if (!a.twoWays.isEmpty())
            out.heldTwoWays.append({RecordsLost::Where::Table, name, qint64(a.twoWays.size())});
    }
    if (m_rowsOfNoTable > 0)
        out.lost.append({RecordsLost::Where::NoTable, QString(), m_rowsOfNoTable});
    if (m_schemaUnread)
        out.lost.append({RecordsLost::Where::UnnamedTables, QString(), -1});
    out.rowsLost = !out.lost.isEmpty();
}

} // namespace dk
