/*
 * Keeps the five standard break codes in state().breakCodes and runs the start-up data fixes. Both
 * loaders first reset every position to its default; the one given a database then lays over it
 * the CONCUR rows whose RECNUM is 1 to 5, and the one given a path opens a connection of its own
 * for it. runStartupFixes reads those loaded codes through ensureShiftCode: a code loaded earlier
 * for positions 3 and 4 is the one written to CONCUR and MODA, and without one the default is.
 * startupFixesText turns the fixes' outcome into the user's message.
 */
#include "BreakCodes.h"
#include "ProgramState.h"

#include "platform/db/Database.h"

#include <QFileInfo>

namespace dk {

using namespace db;

QString defaultBreakCode(int position)
{
    // Index 0 is never returned, so that position k reads defaults[k]; a position outside 1 to 5
    // gives an empty QString.
    static const char *defaults[] = {"", "88887", "88888", "88889", "88890", "99999"};
    return position >= 1 && position <= 5 ? QString::fromLatin1(defaults[position]) : QString();
}

void loadBreakCodes(Database &db)
{
    auto &codes = state().breakCodes;
    // Defaults first, so a position with no row keeps its default: with no RECNUM 2 row, codes[2]
    // stays "88888".
    for (int k = 1; k <= 5; ++k)
        codes[k] = defaultBreakCode(k);
    try {
        // With several rows for one RECNUM, only the first in OPCODE order counts; later
        // duplicates are skipped.
        std::array<bool, 6> taken{};
        for (const auto &r : db.query(QStringLiteral("SELECT OPCODE, RECNUM FROM CONCUR WHERE RECNUM BETWEEN 1 AND 5 ORDER BY OPCODE"))) {
            const int k = int(r.integer(QStringLiteral("RECNUM")));
            if (k < 1 || k > 5 || taken[k])
                continue;
            taken[k] = true;
            const QString code = r.text(QStringLiteral("OPCODE")).trimmed();
            // A Null or blank OPCODE takes the default, so no position is left empty.
            codes[k] = code.isEmpty() ? defaultBreakCode(k) : code;
        }
    } catch (const DbError &) {
        // A failure partway through the rows could leave some positions read; resetting them all
        // gives only defaults, never a mix.
        for (int k = 1; k <= 5; ++k)
            codes[k] = defaultBreakCode(k);
    }
}

void loadBreakCodes(const QString &dbPath)
{
    auto &codes = state().breakCodes;
    for (int k = 1; k <= 5; ++k)
        codes[k] = defaultBreakCode(k);
    // A missing path, or a folder, keeps the defaults without trying to open it.
    if (!QFileInfo(dbPath).isFile())
        return;
    try {
        // Start-up reads the codes before it opens the shared connection.
        auto db = Database::open(dbPath);
        loadBreakCodes(*db);
    } catch (const DbError &) {
    }
}

namespace {
// The code of the CONCUR row with this RECNUM, adding or completing the row when needed.
QString ensureShiftCode(Database &db, int recnum)
{
    // The loaded code for this position when there is one, else its default.
    const QString standard = state().breakCodes[recnum].isEmpty() ? defaultBreakCode(recnum) : state().breakCodes[recnum];
    const auto row = db.first(QStringLiteral("SELECT rowid AS RID, OPCODE FROM CONCUR WHERE RECNUM = ?"), {recnum});
    if (!row) {
        db.insert(QStringLiteral("CONCUR"), {"OPCODE", "RECNUM"}, {standard, recnum});
        return standard;
    }
    // An existing row with a Null OPCODE is completed in place by rowid, not added again.
    if (row->isNull(QStringLiteral("OPCODE"))) {
        db.exec(QStringLiteral("UPDATE CONCUR SET OPCODE = ?, RECNUM = ? WHERE rowid = ?"), {standard, recnum, row->value(QStringLiteral("RID"))});
        return standard;
    }
    // The stored code as it is, untrimmed, even when it differs from the loaded one.
    return row->text(QStringLiteral("OPCODE"));
}
} // namespace

QString startupFixesText(const Outcome &fixed)
{
    return fixed ? QString()
                 : QStringLiteral("While updating the MODA table, Error %1 was raised: %2").arg(fixed.errorNumber()).arg(fixed.errorDescription());
}

Outcome runStartupFixes()
{
    try {
        // Start-up's own connection: the fixes run, and a file that is not a
        // database is offered for repair, whether or not the shared
        // connection could be opened.
        auto db = Database::open(state().dbPath);
        Transaction t(*db);
        // Both codes come first: the MODA rewrites below need them. Everything up to commit
        // happens in one transaction.
        const QString startCode = ensureShiftCode(*db, 3);
        const QString endCode = ensureShiftCode(*db, 4);
        db->exec(QStringLiteral("UPDATE MODA SET OPCODE = ? WHERE OPCODE = 'START'"), {startCode});
        db->exec(QStringLiteral("UPDATE MODA SET OPCODE = ? WHERE OPCODE = 'END'"), {endCode});
        // The check keeps a start that runs the fixes again from adding a second 9999 row.
        if (!db->first(QStringLiteral("SELECT STOCKID FROM STOCK WHERE STOCKID = '9999'")))
            db->exec(QStringLiteral("INSERT INTO STOCK (RECORD, STOCKID, \"DESC\") VALUES (9999, '9999', 'NON-STOCK')"));
        t.commit();
        return Outcome::done();
    } catch (const DbError &e) {
        return Outcome::failed(e);
    }
}

} // namespace dk
