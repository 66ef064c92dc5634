#pragma once

#include "platform/db/PageSalvage.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <map>
#include <optional>

namespace dk {

struct RepairOutcome;

// The one place where a salvage settles what it lost. Every row the
// damaged file holds is accounted for, table by table: the rows a table's
// pages hold against the rows the copy took, and the rows its broken links
// hid against the pages found for them or, where no count of pages tells,
// against the row numbers an index of the table holds. A row not carried
// over, for whatever reason, is lost; rows whose number nothing in the file
// can tell make the loss uncounted, never nothing.
class SalvageLedger {
public:
    struct Account {
        qint64 held = 0;       // rows its pages hold, its own and those given to it
        qint64 carried = 0;    // rows the copy took of them
        qint64 hidden = 0;     // rows its broken links hid that were not found, counted
        bool uncounted = false; // rows were lost that nothing in the file can count
        qint64 lost() const { return std::max<qint64>(0, held - carried) + hidden; }
        bool anyLost() const { return lost() > 0 || uncounted; }
    };

    // The account of a table, opened in the order the tables are met.
    Account &table(const QString &name);
    // A table was read from its pages rather than copied by the engine.
    void readByPages() { m_readByPages = true; }
    // The schema could not be read whole: tables it no longer names lost their rows.
    void schemaUnread() { m_schemaUnread = true; }
    // Rows on pages the census could give to no table.
    void rowsOfNoTable(qint64 rows) { m_rowsOfNoTable += rows; }

    // Settles the rows a table's broken links hid. A gap is filled when
    // as many pages were found for it as its links led to; otherwise the
    // index's row numbers in the gap (indexRowids: those of a whole index of
    // the table, in order) that the copy lacks (carried: the copy's row
    // numbers in the gap, in order, by gap) were lost; with no index to
    // count them, the loss is uncounted.
    void settleGaps(const QString &name, const QList<db::PageSalvage::Gap> &gaps, const std::optional<QVector<qint64>> &indexRowids,
                    const QList<QVector<qint64>> &carried);
    // Whether a gap is filled by the pages found for it alone.
    static bool filledByPages(const db::PageSalvage::Gap &gap) { return gap.leaves > 0 && gap.given >= gap.leaves; }

    // What was lost, and how the file was read, into the outcome.
    void into(RepairOutcome &out) const;

private:
    QStringList m_order;
    std::map<QString, Account> m_accounts;
    bool m_readByPages = false;
    bool m_schemaUnread = false;
    qint64 m_rowsOfNoTable = 0;
};

} // namespace dk
