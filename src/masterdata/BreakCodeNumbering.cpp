#include "BreakCodeNumbering.h"
#include "shop/masterdata/BreakCodeStore.h"

#include "shop/DosWriteContext.h"
#include "DosHooks.h"

#include "database/BreakCodes.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/Shell.h"

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

void breakCodesChanged()
{
    // A failure is shown; the database keeps the change.
    if (dosActive() && dosHooks().writeConcur) {
        const Outcome o = withSharedDatabase([](db::Database &db) { return dosHooks().writeConcur(dosContext(db)); });
        if (!o.ok())
            prompter().message(dos::concurFailureText(state().gDOSDir, o), programTitle(), Prompter::Icon::None,
                               Prompter::Buttons::Ok);
    }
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
    const Outcome outcome = withSharedDatabase([](db::Database &db) { return BreakCodeStore(db).renumber(); });
    breakCodesChanged();
    return outcome;
}

} // namespace dk::masterdata
