#include "BreakCodeNumbering.h"
#include "shop/masterdata/BreakCodeStore.h"

#include "viewkit/DbAccess.h"
#include "viewkit/DosWriteContext.h"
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
        Outcome o;
        try {
            DbAccess db;
            o = dosHooks().writeConcur(dosContext(*db));
        } catch (const db::DbError &e) {
            o = Outcome::failed(e);
        }
        if (!o.ok())
            prompter().message(dos::concurFailureText(state().gDOSDir, o), programTitle(), Prompter::Icon::None,
                               Prompter::Buttons::Ok);
    }
    loadBreakCodes(state().gDBPath);
    if (auto *s = viewkit::shell())
        s->refreshOpenViews();
}

Outcome renumberBreakCodes()
{
    Outcome outcome;
    try {
        DbAccess db;
        outcome = BreakCodeStore(*db).renumber();
    } catch (const db::DbError &e) {
        outcome = Outcome::failed(e);
    }
    breakCodesChanged();
    return outcome;
}

} // namespace dk::masterdata
