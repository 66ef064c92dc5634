#pragma once

#include "platform/db/PageSalvage.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

namespace dk {

struct RepairOutcome;

// The one place where a salvage settles what it lost. Every row the
// damaged file holds is accounted for, table by table, and counted once:
// - a table whose indexes can be read whole has them for witnesses: a row
//   they name that the copy lacks is lost, and a row the copy holds that
//   they name with other values, or not at all, is held two ways, as is a
//   row the copy lacks that only indexes its other witnesses outvote name;
// - rows of its pages that cannot be read whole (a chain of a long text
//   that loops or is cut among them) are lost;
// - rows of its pages that no table took, and that stand nowhere in the
//   copy, are lost under it; those of pages no tree holds, as no table's;
// - rows a unique index refused are lost (and no longer held two ways);
// - without witnesses, the rows its broken links hid are counted when as
//   many pages were found for them as the links led to (none lost), and
//   are otherwise rows that nothing in the file can count: the loss is
//   uncounted, never nothing.
class SalvageLedger {
public:
    struct Account {
        bool witnessed = false;   // indexes of the table bore witness to its rows
        QSet<qint64> missing;     // rows its indexes name that the copy lacks
        QSet<qint64> twoWays;     // rows held two ways, kept as the table holds them, by number
        QSet<qint64> cut;         // rows of its pages that could not be read whole, by number
        qint64 cutUnnumbered = 0; // ... whose number could not be read either
        qint64 spareLost = 0;     // rows its pages held that no table took and that stand nowhere
        QSet<qint64> dropped;     // rows a unique index refused
        bool uncounted = false;   // rows its broken links hid that nothing in the file can count
        qint64 lost() const;
        bool anyLost() const { return lost() > 0 || (uncounted && !witnessed); }
    };

    // The account of a table, opened in the order the tables are met.
    Account &table(const QString &name);
    // A table was read from its pages rather than copied by the engine.
    void readByPages() { m_readByPages = true; }
    // The schema could not be read whole: tables it no longer names lost their rows.
    void schemaUnread() { m_schemaUnread = true; }
    // Rows on pages no tree holds, found nowhere in the copy.
    void rowsOfNoTable(qint64 rows) { m_rowsOfNoTable += rows; }

    // The rows a table's broken links hid, when no index witnesses its
    // rows: a gap is filled when as many pages were found for it as its
    // links led to; otherwise what it hid cannot be counted.
    void settleGaps(const QString &name, const QList<db::PageSalvage::Gap> &gaps);
    // Whether a gap is filled by the pages found for it alone.
    static bool filledByPages(const db::PageSalvage::Gap &gap) { return gap.leaves > 0 && gap.given >= gap.leaves; }

    // Whether rows of a table are told as lost or held two ways.
    bool told(const QString &name) const;

    // What was lost and held two ways, and how the file was read, into the outcome.
    void into(RepairOutcome &out) const;

private:
    QStringList m_order;
    std::map<QString, Account> m_accounts;
    bool m_readByPages = false;
    bool m_schemaUnread = false;
    qint64 m_rowsOfNoTable = 0;
};

} // namespace dk
