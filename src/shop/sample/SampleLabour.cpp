// The sample shop's labour lines, linked to the transactions that mirror
// them as the time card links its own bookings.
#include "SampleShop.h"

#include "platform/db/Database.h"

namespace dk {

void linkSampleLabour(db::Database &db)
{
    // Linking needs both JOB.MODAID and MODA.ID; without either column the function returns
    // without changing anything.
    if (!db.hasField(QStringLiteral("JOB"), QStringLiteral("MODAID")) || !db.hasField(QStringLiteral("MODA"), QStringLiteral("ID")))
        return;
    const db::Rows lines = db.query(QStringLiteral("SELECT ID, JOB, DATE, EMPLID, LOGINTIME, CODE, ORDERBY FROM JOB "
                                                   "WHERE MODAID IS NULL ORDER BY ID"));
    for (int i = 0; i < lines.size(); ++i) {
        const db::Row &l = lines[i];
        // A line with ORDERBY 1 that has a line after it is taken as the first of a material pair
        // and matched on MATLCODE; any other line is matched on OPCODE. This relies on ordering by
        // ID to keep the pair adjacent.
        const bool material = l.integer(QStringLiteral("ORDERBY")) == 1 && i + 1 < lines.size();
        const QString start = l.time(QStringLiteral("LOGINTIME")).toString(QStringLiteral("HH:mm"));
        // Matches the job, date, employee and start time, as "HH:mm" text against SLOGINTIME,
        // skips transactions already linked, and takes the lowest id. Two identical bookings
        // therefore link to one transaction each.
        const QVariant moda = db.scalar(
            material ? QStringLiteral("SELECT ID FROM MODA WHERE JOB = ? AND DATE = ? AND EMPLID = ? AND SLOGINTIME = ? AND MATLCODE = ? "
                                      "AND ID NOT IN (SELECT MODAID FROM JOB WHERE MODAID IS NOT NULL) ORDER BY ID LIMIT 1")
                     : QStringLiteral("SELECT ID FROM MODA WHERE JOB = ? AND DATE = ? AND EMPLID = ? AND SLOGINTIME = ? AND OPCODE = ? "
                                      "AND ID NOT IN (SELECT MODAID FROM JOB WHERE MODAID IS NOT NULL) ORDER BY ID LIMIT 1"),
            {l.value(QStringLiteral("JOB")), l.value(QStringLiteral("DATE")), l.value(QStringLiteral("EMPLID")), start,
             l.value(QStringLiteral("CODE"))});
        // With no matching transaction, the line stays unlinked.
        if (!moda.isValid() || db::isNull(moda))
            continue;
        db.exec(QStringLiteral("UPDATE JOB SET MODAID = ? WHERE ID = ?"), {moda, l.value(QStringLiteral("ID"))});
        if (material) {
            // The quantity line shares the stock line's transaction, and ++i skips it in the loop.
            db.exec(QStringLiteral("UPDATE JOB SET MODAID = ? WHERE ID = ?"), {moda, lines[i + 1].value(QStringLiteral("ID"))});
            ++i;
        }
    }
}

} // namespace dk
