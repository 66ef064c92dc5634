#include "BreakCodeNumbering.h"

#include "viewkit/DbAccess.h"
#include "DosHooks.h"
#include "viewkit/EntryText.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "viewkit/Shell.h"

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

bool isBreakCodeText(const QString &code)
{
    return code.size() >= 5 && entryNumber(code).has_value();
}

void breakCodesChanged()
{
    if (dosActive() && dosHooks().writeConcur)
        dosHooks().writeConcur();   // reports its own failure; the database keeps the change
    LoadBreakCodes(state().gDBPath);
    if (auto *s = viewkit::shell())
        s->refreshOpenViews();
}

QString RenumberBreakCodes()
{
    QString error;
    try {
        DbAccess db;
        db::Transaction t(*db);
        // Numbered rows keep their order; rows without a number (Null, 0 or
        // below) follow them in the order they were added.
        const auto rows = db->query(QStringLiteral("SELECT rowid AS RID FROM CONCUR "
                                                   "WHERE RECNUM NOT IN (1, 2, 3, 4, 5) OR RECNUM IS NULL "
                                                   "ORDER BY CASE WHEN RECNUM > 5 THEN 0 ELSE 1 END, "
                                                   "CASE WHEN RECNUM > 5 THEN RECNUM END, rowid"));
        int n = 5;
        for (const auto &r : rows)
            db->exec(QStringLiteral("UPDATE CONCUR SET RECNUM = ? WHERE rowid = ?"), {++n, r.value(QStringLiteral("RID"))});
        t.commit();
    } catch (const db::DbError &e) {
        error = e.text();
    }
    breakCodesChanged();
    return error;
}

} // namespace dk::masterdata
