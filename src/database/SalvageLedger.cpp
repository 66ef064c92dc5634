#include "SalvageLedger.h"

#include "Repair.h"

#include <algorithm>

namespace dk {

SalvageLedger::Account &SalvageLedger::table(const QString &name)
{
    auto it = m_accounts.find(name);
    if (it == m_accounts.end()) {
        m_order << name;
        it = m_accounts.emplace(name, Account()).first;
    }
    return it->second;
}

void SalvageLedger::settleGaps(const QString &name, const QList<db::PageSalvage::Gap> &gaps,
                               const std::optional<QVector<qint64>> &indexRowids, const QList<QVector<qint64>> &carried)
{
    Account &a = table(name);
    for (int i = 0; i < gaps.size(); ++i) {
        const db::PageSalvage::Gap &g = gaps.at(i);
        if (filledByPages(g))
            continue;
        if (!indexRowids) {
            a.uncounted = true;
            continue;
        }
        // The index's rows in the gap that the copy lacks.
        const auto from = std::upper_bound(indexRowids->begin(), indexRowids->end(), g.low);
        const auto to = std::upper_bound(from, indexRowids->end(), g.high);
        const QVector<qint64> found = carried.value(i);
        qint64 missing = 0;
        auto f = found.begin();
        for (auto e = from; e != to; ++e) {
            while (f != found.end() && *f < *e)
                ++f;
            if (f != found.end() && *f == *e)
                ++f;
            else
                ++missing;
        }
        a.hidden += missing;
    }
}

void SalvageLedger::into(RepairOutcome &out) const
{
    out.readByPages = out.readByPages || m_readByPages;
    for (const QString &name : m_order) {
        const Account &a = m_accounts.at(name);
        if (a.anyLost())
            out.lost.append({RecordsLost::Where::Table, name, a.uncounted ? -1 : a.lost()});
    }
    if (m_rowsOfNoTable > 0)
        out.lost.append({RecordsLost::Where::NoTable, QString(), m_rowsOfNoTable});
    if (m_schemaUnread)
        out.lost.append({RecordsLost::Where::UnnamedTables, QString(), -1});
    out.rowsLost = !out.lost.isEmpty();
}

} // namespace dk
