/*
 * Keeps the shared break-code list and the open views in step with CONCUR: renumberBreakCodes runs
 * the store's renumbering, turns a database error into a failed outcome, and then reloads the list
 * and refreshes the views.
 */
#include "BreakCodeNumbering.h"
#include "shop/DosWriteContext.h"
#include "shop/masterdata/BreakCodeStore.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "platform/db/DbError.h"
#include "viewkit/Shell.h"

namespace dk::masterdata {

void breakCodesChanged()
{
    try {
        loadBreakCodes(sharedDatabase());
    } catch (const db::DbError &) {
        // No shared connection: the codes loaded before stay in use.
    }
    if (auto *s = viewkit::shell())
        s->refreshOpenViews();
}

Outcome renumberBreakCodes()
{
    Outcome outcome;
    try {
        outcome = BreakCodeStore(sharedDatabase(), shop::dosContext()).renumberWithFile();
    } catch (const db::DbError &e) {
        outcome = Outcome::failed(e);
    }
    // Runs after a failure too, so the views show what the table holds.
    breakCodesChanged();
    return outcome;
}

} // namespace dk::masterdata
