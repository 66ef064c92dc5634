#pragma once

#include <QtGlobal>
#include <QVector>

#include <utility>
#include <vector>

namespace dk {

// The entries of one index of a damaged file, as read from its pages: each
// row number it names, with a digest of each of its keys, kept by row
// number so that the index can be set beside its table's rows, which are
// read in the same order.
class IndexEntries {
public:
    explicit IndexEntries(int keys = 0) : m_keys(keys) {}
    int keys() const { return m_keys; }
    // An entry, in any order; seal() once all are in.
    void add(qint64 rowid, const quint32 *digests);
    void seal();

    qsizetype size() const { return qsizetype(m_rowids.size()); }
    qint64 rowid(qsizetype i) const { return m_rowids[size_t(i)]; }
    quint32 digest(qsizetype i, int key) const { return m_digests[size_t(i) * size_t(m_keys) + size_t(key)]; }
    // The entries that name a row number: [first, last).
    std::pair<qsizetype, qsizetype> at(qint64 rowid) const;

private:
    int m_keys = 0;
    std::vector<qint64> m_rowids;
    std::vector<quint32> m_digests;
};

// A key of a row as a witness is asked about it: the digest of its value,
// any value (a row written before its column was added holds the column's
// default, which the entry holds), or none (the row has no such column).
struct WitnessKey {
    enum class Kind : quint8 { Value, Any, None };
    Kind kind = Kind::None;
    quint32 digest = 0;
};

// What a table's witnesses say of one row number, weighed: the party that
// stands alone is the damaged one. On whether the row is there, the table
// and the indexes that agree with it stand against the indexes that do not
// (a table whose page for that number cannot be read says nothing there);
// on each of the row's values, the table and the indexes over that column
// that hold it stand against those over it that hold another. When the
// table's side is the larger, the indexes against it are outvoted (built
// anew, no record lost), and a row they name that the table lacks is still
// told, held two ways: what the majority overrules is never dropped in
// silence. Otherwise (the indexes are more, or as many) the row is told: a
// row the table lacks is lost, one it holds is held two ways.
struct RowVote {
    enum class Verdict { Stands, Missing, TwoWays };
    Verdict verdict = Verdict::Stands;
    quint64 outvoted = 0; // the witnesses outvoted, by their place among the table's
    int naming = 0;       // the witnesses that name the row with its values
};

// The witnesses of one table: each index's entries, and where each of its
// keys lies in the table's rows (a column's place, or -1 for the row
// number). The first 64 of its indexes witness; any more are only built anew.
class TableWitnesses {
public:
    static constexpr int kMost = 64;

    void add(const IndexEntries *entries, const QVector<int> &positions);
    int size() const { return int(m_witnesses.size()); }
    // The places of the row the witnesses ask about, each once: a row is
    // given to weigh() as one key for each of them, in this order.
    const QVector<int> &positions() const { return m_positions; }
    const IndexEntries &entries(int w) const { return *m_witnesses[size_t(w)].entries; }

    // The entries of each witness at a row number, as ranges into their
    // entries: from at(), or from a walk through the entries in order.
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    Ranges rangesAt(qint64 rowid) const;
    // Weighs a row: present says whether the table holds it, keys its
    // values (one for each of positions()) when it does; tableSpeaks
    // whether the table's word that it lacks the row counts (its page for
    // that number could be read).
    RowVote weigh(const Ranges &ranges, bool present, const WitnessKey *keys, bool tableSpeaks = true) const;

private:
    struct Witness {
        const IndexEntries *entries = nullptr;
        QVector<int> keyPlaces; // each key's place among positions()
    };
    std::vector<Witness> m_witnesses;
    QVector<int> m_positions;
    // Counts of one weighing, by place, kept between rows.
    mutable std::vector<int> m_withAt, m_againstAt;
    mutable std::vector<quint64> m_dissentAt;
};

} // namespace dk
