/*
 * Keeps the break codes in CONCUR: the standard codes hold RECNUM 1 to 5, and the rest are
 * numbered from 6 on. The checks refuse a badly formed or duplicate code. writeFile renumbers and
 * then, in compatible mode, rewrites the DOS break-code file through the installed hook.
 * renumberWithFile runs writeFile inside a save journal.
 */
#include "BreakCodeStore.h"

#include "DosHooks.h"

#include "shop/EntryText.h"

#include "dos/files/SaveJournal.h"
#include "dos/files/UndoJournal.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

namespace dk::masterdata {

bool isBreakCodeText(const QString &code)
{
    // Checks for at least five characters that shop::entryNumber reads as a number, so "88887"
    // passes and "8888" fails on length.
    return code.size() >= 5 && shop::entryNumber(code).has_value();
}

QString BreakCodeStore::standardSql()
{
    return QStringLiteral("SELECT rowid AS RID, OPCODE, RECNUM FROM CONCUR WHERE RECNUM BETWEEN 1 AND 5 ORDER BY RECNUM");
}

QString BreakCodeStore::otherSql()
{
    return QStringLiteral("SELECT rowid AS RID, OPCODE, RECNUM FROM CONCUR WHERE RECNUM > 5 ORDER BY RECNUM");
}

Outcome BreakCodeStore::checkFormat(const QString &code)
{
    if (!isBreakCodeText(code))
        return Outcome::refused(
            QStringLiteral("A break code must be five characters that form a number, such as 88887 (\"%1\" is not).").arg(code));
    return Outcome::done();
}

QString BreakCodeStore::inUseText(const QString &code)
{
    return QStringLiteral("The break code %1 is already in use.").arg(code);
}

Outcome BreakCodeStore::checkCode(const QString &code, qint64 rid) const
{
    if (Outcome o = checkFormat(code); !o.ok())
        return o;
    try {
        // The row's own rowid is left out, so saving a code unchanged on its own row is not
        // refused as a duplicate.
        if (m_db.first(QStringLiteral("SELECT rowid FROM CONCUR WHERE OPCODE = ? AND rowid <> ?"), {code, rid}))
            return Outcome::refused(inUseText(code));
    } catch (const db::DbError &e) {
        // A database error becomes a failed outcome instead of escaping to the caller.
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome BreakCodeStore::renumber()
{
    try {
        // Every update runs in one transaction, which commits only after the last row is numbered.
        db::Transaction t(m_db);
        // Numbered rows keep their order; rows without a number (Null, 0 or
        // below) follow them in the order they were added.
        const auto rows = m_db.query(QStringLiteral("SELECT rowid AS RID FROM CONCUR "
                                                    "WHERE RECNUM NOT IN (1, 2, 3, 4, 5) OR RECNUM IS NULL "
                                                    "ORDER BY CASE WHEN RECNUM > 5 THEN 0 ELSE 1 END, "
                                                    "CASE WHEN RECNUM > 5 THEN RECNUM END, rowid"));
        // Rows with RECNUM 9, 7, NULL and 0, added in that order, become 7→6, 9→7, NULL→8 and 0→9.
        // NULL > 5 is not true, so NULL falls in the second group with 0 and the negatives,
        // ordered by rowid.
        int n = 5;
        for (const auto &r : rows)
            m_db.exec(QStringLiteral("UPDATE CONCUR SET RECNUM = ? WHERE rowid = ?"), {++n, r.value(QStringLiteral("RID"))});
        t.commit();
    } catch (const db::DbError &e) {
        return Outcome::failed(e);
    }
    return Outcome::done();
}

Outcome BreakCodeStore::writeFile()
{
    // The file's lines follow the codes' numbers: the new code's too.
    if (Outcome o = renumber(); !o.ok())
        return o;
    // Outside compatible mode, or with no writeConcur hook installed, the renumbering alone
    // completes the step.
    if (!m_dos.compatible || !dosHooks().writeConcur)
        return Outcome::done();
    const Outcome o = dosHooks().writeConcur(m_dos);
    // Any hook outcome that is not done, a refusal included, becomes a failure whose text
    // concurFailureText builds from the DOS folder and that outcome.
    return o.ok() ? o : Outcome::failed(dos::concurFailureText(m_dos.folder, o));
}

Outcome BreakCodeStore::renumberWithFile()
{
    // The journal wraps writeFile, so the file writes it notes can be taken back when the
    // transaction does not commit.
    return dos::SaveJournal::save(m_dos, [&](dos::SaveJournal &journal) {
        return journal.run([&] { return writeFile(); });
    });
}

} // namespace dk::masterdata
