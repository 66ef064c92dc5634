#pragma once

#include "SalvageCopy.h"
#include "SalvageIndexes.h"
#include "WitnessVote.h"

#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dk {

class SalvageLedger;

// The indexes of a damaged file bear witness to its tables' rows: an
// index that can be read whole names each row of its table, with the
// values of its keys. Each is read once from its pages into its entries
// (row number and a digest of each key, by row number) and set beside its
// table's rows, read once in the same order; the witnesses of a row are
// weighed (WitnessVote.h): an index that stands alone against its table and
// the table's other indexes is built anew, and rows are lost or held two
// ways only where the table stands against its indexes, or where neither
// outweighs the other. Once the salvage has copied the rows, the witnesses
// settle what the page census could not:
// - a row a table took that its own indexes do not stand with, and that
//   another table's indexes name there, with those values, is that
//   table's: it goes there (rows of one table never stay another's on the
//   census' word alone);
// - a row a table's indexes name that the copy lacks, or holds with other
//   values, is looked for among the rows of the file that no table took
//   (those of pages no tree holds, those a table refused or found out of
//   place): one that the indexes name there, with those values, goes back;
// - what is left is counted in the ledger: rows named and missing, rows
//   held two ways (kept as the table holds them), and rows no table took
//   that stand nowhere in the copy, under the table whose pages held them
//   or as no table's.
// The rows no table took wait in a table of the copy's own, gone again when
// the witnesses are done: the work needs no room beyond the copy's folder.
class RowWitness {
public:
    RowWitness(db::Database &dst, std::vector<CopyTable> &tables);
    ~RowWitness();
    RowWitness(const RowWitness &) = delete;
    RowWitness &operator=(const RowWitness &) = delete;

    // The rows the engine's check of the file names missing from an index
    // (its findings): each is weighed again value by value, every witness
    // of its table read whole for it, never by digests alone. Before the
    // indexes are added.
    void nameRows(const QStringList &findings, const QList<IndexPlan> &plans);
    // Reads the entries of an index of a table of the copy from the damaged
    // file's pages. An index whose tree cannot be read whole witnesses
    // nothing and is built anew.
    void addIndex(const db::PageSalvage &pages, const IndexPlan &plan);
    // A row of the file that no table took: from the table whose pages
    // held it, or "" when no tree holds its page.
    void addSpare(const QString &from, qint64 rowid, const QVariantList &values);
    // Moves and brings back rows by the witnesses, and counts what is left.
    // A table says nothing of the rows it lacks where its pages could not
    // be read (a gap of its tree the census could not fill, a cell cut):
    // a page that cannot be read is no witness.
    void settle(SalvageLedger &ledger, const db::PageSalvage &pages);
    // The indexes of the file to be told built anew: those outvoted by
    // their table and its other indexes, and those whose tree could not be
    // read whole.
    QStringList builtAnew() const;

private:
    struct Witness {
        int table = -1;
        IndexPlan plan;
        std::unique_ptr<IndexEntries> entries;
        bool outvoted = false;
        std::multimap<qint64, QVariantList> named; // its entries, whole, at the rows the check names
    };
    // What the witnesses of a table said of its rows, the last time they
    // were weighed.
    struct Verdicts {
        QList<qint64> missing, twoWays;
        quint64 outvoted = 0;
    };
    // A row of the file as it lies there: its number, its values, and the
    // table whose row it was taken for (-1: a row no table took, whose
    // values end where it was written).
    struct FileRow {
        qint64 rowid = 0;
        QVariantList values;
        int table = -1;
    };

    int tableOf(const QString &name) const;
    bool witnessed(int table) const { return m_witnessesOf[size_t(table)].size() > 0; }
    Verdicts weighTable(int table);
    // The row number and the terms of SQL on a table for its witnesses'
    // keys (positions()); absent where a key is no column of it.
    QStringList keyTerms(int table, std::vector<bool> *absent) const;
    // Weighs again, value by value, the rows of a table the check names.
    void recheck(int table, Verdicts &verdicts);
    bool tableSpeaks(int table, qint64 rowid) const;
    WitnessKey keyOf(const FileRow &row, int table, int column) const;
    // Whether a row would stand in a table by that table's witnesses, and at
    // least one of them names it there with its values.
    bool namedBy(int table, const FileRow &row) const;
    QString recordTerms(int table, const QString &alias) const;
    // Rows read as the engine keeps their values (StoredText for texts).
    QList<QVariantList> storedRows(const QString &sql, const QVariantList &params = {}) const;
    std::optional<FileRow> rowOf(int table, qint64 rowid) const;
    bool holds(int table, qint64 rowid) const;
    void toSpare(int table, qint64 rowid, bool excused);
    bool moveRow(int from, int to, qint64 rowid);
    void claimStrays(SalvageLedger &ledger);
    void bringBack(SalvageLedger &ledger);
    void countSpares(SalvageLedger &ledger);

    db::Database &m_dst;
    std::vector<CopyTable> &m_tables;
    QString m_spare; // the table of rows no table took, quoted
    int m_spareColumns = 0;
    std::optional<db::EngineStatement> m_addSpare;
    std::vector<Witness> m_witnesses;
    std::vector<TableWitnesses> m_witnessesOf; // by table
    std::vector<std::vector<int>> m_witnessIds; // by table: each witness's place in m_witnesses
    QStringList m_unreadable;
    std::vector<Verdicts> m_verdicts;
    std::vector<QSet<qint64>> m_replaced; // rows held two ways that a row its indexes name replaced
    std::vector<QSet<qint64>> m_named;    // rows the check names, by table
    std::vector<QSet<qint64>> m_cut;      // rows of the table's pages that could not be read whole
    std::vector<QList<db::PageSalvage::Gap>> m_unread; // its gaps that no page found fills
    std::vector<bool> m_touched;    // rows came or went
};

} // namespace dk
