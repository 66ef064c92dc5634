#pragma once

#include "SalvageCopy.h"
#include "SalvageIndexes.h"

#include "platform/db/Database.h"
#include "platform/db/PageSalvage.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace dk {

class SalvageLedger;

// The indexes of a damaged file bear witness to its tables' rows: an
// index that can be read whole names each row of its table, with the
// values of its keys. Once the salvage has copied the rows, the witnesses
// settle what the page census could not:
// - a row a table took that its own indexes do not name, and that another
//   table's indexes name there, with those values, is that table's: it
//   goes there (rows of one table never stay another's on the census' word
//   alone);
// - a row a table's indexes name that the copy lacks, or holds with other
//   values, is looked for among the rows of the file that no table took
//   (those of pages no tree holds, those a table refused or found out of
//   place): one that the indexes name there, with those values, goes back;
// - what is left is counted in the ledger: rows named and missing, rows
//   held two ways (kept as the table holds them), and rows no table took
//   that stand nowhere in the copy, under the table whose pages held them
//   or as no table's.
// Its working tables live in the copy's temporary schema, gone with it.
class RowWitness {
public:
    RowWitness(db::Database &dst, std::vector<CopyTable> &tables);
    ~RowWitness();
    RowWitness(const RowWitness &) = delete;
    RowWitness &operator=(const RowWitness &) = delete;

    // Reads the entries of an index of a table of the copy from the damaged
    // file's pages. An index whose tree cannot be read whole witnesses
    // nothing.
    void addIndex(const db::PageSalvage &pages, const IndexPlan &plan);
    // A row of the file that no table took: from the table whose pages
    // held it, or "" when no tree holds its page.
    void addSpare(const QString &from, qint64 rowid, const QVariantList &values);
    // Moves and brings back rows by the witnesses, and counts what is left.
    void settle(SalvageLedger &ledger);
    // The indexes of the file whose entries disagree with their table's
    // rows as the repair left them where no row of that table is told lost
    // or held two ways (which tells it already), or whose tree could not be
    // read whole.
    QStringList disagreeing(const SalvageLedger &ledger) const;

private:
    struct Witness {
        int table = -1;
        IndexPlan plan;
        QString temp; // its entries: rid, k0, k1, ...
    };
    int tableOf(const QString &name) const;
    QList<int> witnessesOf(int table) const;
    bool witnessed(int table) const;
    QString rowMatches(int witnessTable, const QString &alias, int rowTable) const;
    QString spareMatches(int witnessTable, const QString &alias) const;
    QList<qint64> straysOf(int table) const;
    QSet<qint64> missingOf(int table) const;
    bool holds(int table, qint64 rowid) const;
    void toSpare(int table, qint64 rowid, bool excused);
    bool moveRow(int from, int to, qint64 rowid);
    void claimStrays(SalvageLedger &ledger);
    void bringBack(SalvageLedger &ledger);
    void countSpares(SalvageLedger &ledger);

    db::Database &m_dst;
    std::vector<CopyTable> &m_tables;
    QList<Witness> m_witnesses;
    QStringList m_unreadable;   // indexes whose tree could not be read whole
    // Per table: rows held two ways that a row its indexes name replaced;
    // rows its witnesses do not name that no other table's name either;
    // rows its witnesses name that it lacks; whether rows came or went.
    std::vector<qint64> m_replaced;
    std::vector<QList<qint64>> m_strays;
    std::vector<QSet<qint64>> m_missing;
    std::vector<bool> m_touched;
    int m_spareColumns = 0;
    std::optional<db::Statement> m_addSpare;
};

} // namespace dk
