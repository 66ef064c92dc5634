/*
 * Reads and changes the CONCUR break-code rows through the Database wrapper. Reads go through
 * readRows, which maps each row's rowid, OPCODE and RECNUM into a BreakCodeRow. Each change turns
 * a DbError into a failed Outcome, while a check that does not pass returns a refusal with its
 * message. setCode runs checkCode first, and remove and renumber run all their statements in one
 * transaction that commits only after the last one.
 */
#include "BreakCodeStore.h"

#include "BreakCodeNumbering.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace dk::masterdata {

namespace {

// RECNUM is narrowed to int, while rid stays 64-bit to hold a rowid.
QList<BreakCodeRow> readRows(db::Database &db, const QString &sql)
{
    QList<BreakCodeRow> out;
    for (const auto &r : db.query(sql))
        out << BreakCodeRow{r.integer(QStringLiteral("RID")), r.text(QStringLiteral("OPCODE")),
                            int(r.integer(QStringLiteral("RECNUM")))};
    return out;
}

} // namespace

QList<BreakCodeRow> BreakCodeStore::standardCodes() const
{
    return readRows(m_db, QStringLiteral("SELECT rowid AS RID, OPCODE, RECNUM FROM CONCUR WHERE RECNUM BETWEEN 1 AND 5 ORDER BY RECNUM"));
}

QList<BreakCodeRow> BreakCodeStore::otherCodes() const
{
    return readRows(m_db, QStringLiteral("SELECT rowid AS RID, OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM"));
}

Outcome BreakCodeStore::checkCode(const QString &code, qint64 rid) const
{
    if (!isBreakCodeText(code))
        return Outcome::refused(
            QStringLiteral("A break code must be five characters that form a number, such as 88887 (\"%1\" is not).").arg(code));
    try {
        // Leaving out rid lets an edited row keep its own code without being refused as a
        // duplicate of itself.
        if (m_db.first(QStringLiteral("SELECT rowid FROM CONCUR WHERE OPCODE = ? AND rowid <> ?"), {code, rid}))
            return Outcome::refused(QStringLiteral("The break code %1 is already in use.").arg(code));
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome BreakCodeStore::setCode(qint64 rid, const QString &code)
{
    if (Outcome o = checkCode(code, rid); !o.ok())
        return o;
    try {
        // A rid of 0 or more updates that row; -1, the BreakCodeRow default, inserts a row that
        // gets only OPCODE, and renumber later numbers rows whose RECNUM is Null or outside 1 to
        // 5.
        if (rid >= 0)
            m_db.exec(QStringLiteral("UPDATE CONCUR SET OPCODE = ? WHERE rowid = ?"), {code, rid});
        else
            m_db.exec(QStringLiteral("INSERT INTO CONCUR (OPCODE) VALUES (?)"), {code});
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome BreakCodeStore::remove(const QList<qint64> &rids)
{
    try {
        db::Transaction t(m_db);
        for (qint64 rid : rids)
            m_db.exec(QStringLiteral("DELETE FROM CONCUR WHERE rowid = ?"), {rid});
        t.commit();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome BreakCodeStore::renumber()
{
    try {
        db::Transaction t(m_db);
        // Null RECNUMs sort last (RECNUM IS NULL is 0 for numbered rows and 1 for Null), then by
        // RECNUM, and ties and Nulls by rowid; for example, rows with RECNUM 0, 9, 12, Null, Null
        // become 6, 7, 8, 9, 10.
        const auto rows = m_db.query(QStringLiteral("SELECT rowid AS RID FROM CONCUR "
                                                    "WHERE RECNUM NOT IN (1, 2, 3, 4, 5) OR RECNUM IS NULL "
                                                    "ORDER BY RECNUM IS NULL, RECNUM, rowid"));
        // Starts at 5 so the pre-increment gives the first further code 6.
        int n = 5;
        for (const auto &r : rows)
            m_db.exec(QStringLiteral("UPDATE CONCUR SET RECNUM = ? WHERE rowid = ?"), {++n, r.value(QStringLiteral("RID"))});
        t.commit();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

} // namespace dk::masterdata
