/*
 * Holds the entries of each index of a damaged file, sorted by row number, and lets a table's
 * indexes vote row by row against the table. The votes settle whether a row is there and what its
 * key columns hold. IndexEntries is filled by add, ordered once by seal and then searched by at.
 * TableWitnesses maps each witness's keys onto one shared list of row places, collects each
 * witness's range of entries for a row, and weighs those ranges against the row's keys. The table
 * counts as one voice on each question, and losing witnesses are marked in a 64-bit mask by their
 * place.
 */
#include "WitnessVote.h"

#include <algorithm>
#include <numeric>

namespace dk {

void IndexEntries::add(qint64 rowid, const quint32 *digests)
{
    m_rowids.push_back(rowid);
    // Digests are stored flat, m_keys to an entry, so key k of entry i lies at i*m_keys+k; the
    // caller's array must hold m_keys values.
    m_digests.insert(m_digests.end(), digests, digests + m_keys);
}

void IndexEntries::seal()
{
    // An index's entries come in the order of its keys; they are put in
    // the order of their row numbers (entries of one number keep theirs).
    if (std::is_sorted(m_rowids.begin(), m_rowids.end()))
        return;
    // An index list is sorted rather than the entries themselves, and both vectors are then copied
    // in that order, so each entry's digests stay with its row number; at() depends on this, since
    // equal_range needs ascending row numbers.
    std::vector<quint32> order(m_rowids.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return m_rowids[a] < m_rowids[b]; });
    std::vector<qint64> rowids(m_rowids.size());
    std::vector<quint32> digests(m_digests.size());
    const size_t k = size_t(m_keys);
    for (size_t i = 0; i < order.size(); ++i) {
        rowids[i] = m_rowids[order[i]];
        std::copy_n(m_digests.begin() + std::ptrdiff_t(order[i] * k), k, digests.begin() + std::ptrdiff_t(i * k));
    }
    m_rowids.swap(rowids);
    m_digests.swap(digests);
}

std::pair<qsizetype, qsizetype> IndexEntries::at(qint64 rowid) const
{
    // A row number that no entry names gives an empty range at the place where it would stand.
    const auto [first, last] = std::equal_range(m_rowids.begin(), m_rowids.end(), rowid);
    return {qsizetype(first - m_rowids.begin()), qsizetype(last - m_rowids.begin())};
}

void TableWitnesses::add(const IndexEntries *entries, const QVector<int> &positions)
{
    // Witnesses past kMost are dropped here, since each has one bit of the 64-bit outvoted masks.
    if (size() >= kMost)
        return;
    Witness w;
    w.entries = entries;
    for (const int p : positions) {
        // Keys over the same column share one slot, so two indexes over column 3 vote on one
        // place, and the row passes that column's value once.
        qsizetype slot = m_positions.indexOf(p);
        if (slot < 0) {
            slot = m_positions.size();
            m_positions << p;
        }
        w.keyPlaces << int(slot);
    }
    m_witnesses.push_back(std::move(w));
}

TableWitnesses::Ranges TableWitnesses::rangesAt(qint64 rowid) const
{
    Ranges ranges;
    ranges.reserve(m_witnesses.size());
    for (const Witness &w : m_witnesses)
        ranges.push_back(w.entries->at(rowid));
    return ranges;
}

RowVote TableWitnesses::weigh(const Ranges &ranges, bool present, const WitnessKey *keys, bool tableSpeaks) const
{
    RowVote vote;
    const int n = size();
    // Whether the row is there.
    int with = present || tableSpeaks ? 1 : 0, against = 0;
    quint64 dissent = 0;
    for (int w = 0; w < n; ++w) {
        const bool names = ranges[size_t(w)].second > ranges[size_t(w)].first;
        if (names == present) {
            ++with;
        } else {
            ++against;
            dissent |= quint64(1) << w;
        }
    }
    if (against > 0) {
        // A tie or a loss for the table's side ends the weighing: a present row becomes TwoWays,
        // an absent one Missing, and no witness is marked outvoted.
        if (with <= against) {
            vote.verdict = present ? RowVote::Verdict::TwoWays : RowVote::Verdict::Missing;
            return vote;
        }
        vote.outvoted |= dissent;
    }
    if (!present) {
        // A row only outvoted indexes name: not kept, and told.
        if (against > 0)
            vote.verdict = RowVote::Verdict::TwoWays;
        return vote;
    }
    // Each value, by the column it is in.
    const int places = int(m_positions.size());
    std::vector<int> &withAt = m_withAt, &againstAt = m_againstAt;
    std::vector<quint64> &dissentAt = m_dissentAt;
    // Each place starts at 1 for the table's own value; only witnesses that name the row vote on
    // values, where an Any key counts as agreeing and a None key as disagreeing.
    withAt.assign(size_t(places), 1);
    againstAt.assign(size_t(places), 0);
    dissentAt.assign(size_t(places), 0);
    for (int w = 0; w < n; ++w) {
        const auto [first, last] = ranges[size_t(w)];
        if (first == last)
            continue;
        const Witness &witness = m_witnesses[size_t(w)];
        bool all = true;
        for (int k = 0; k < witness.keyPlaces.size(); ++k) {
            const int slot = witness.keyPlaces.at(k);
            const WitnessKey &key = keys[slot];
            bool holds = key.kind == WitnessKey::Kind::Any;
            if (key.kind == WitnessKey::Kind::Value) {
                holds = true;
                // When an index names the row more than once, every one of those entries must
                // match the table's digest.
                for (qsizetype e = first; e < last && holds; ++e)
                    holds = witness.entries->digest(e, k) == key.digest;
            }
            if (holds) {
                ++withAt[size_t(slot)];
            } else {
                ++againstAt[size_t(slot)];
                dissentAt[size_t(slot)] |= quint64(1) << w;
                all = false;
            }
        }
        // naming counts only the witnesses whose every key matched.
        if (all)
            ++vote.naming;
    }
    for (int s = 0; s < places; ++s) {
        if (againstAt[size_t(s)] == 0)
            continue;
        // Any place that is lost or tied makes the row TwoWays and clears outvoted, marks from the
        // presence vote included.
        if (withAt[size_t(s)] <= againstAt[size_t(s)]) {
            vote.verdict = RowVote::Verdict::TwoWays;
            vote.outvoted = 0;
            return vote;
        }
        vote.outvoted |= dissentAt[size_t(s)];
    }
    // An index that names the row more than once holds an entry no row has.
    for (int w = 0; w < n; ++w)
        if (ranges[size_t(w)].second - ranges[size_t(w)].first > 1)
            vote.outvoted |= quint64(1) << w;
    // A present row reaching this point keeps the verdict Stands, with outvoted naming every
    // witness to be built anew.
    return vote;
}

} // namespace dk
