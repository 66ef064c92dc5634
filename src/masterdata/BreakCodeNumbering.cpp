#include "BreakCodeNumbering.h"
#include "BreakCodeStore.h"

#include "viewkit/DbAccess.h"
#include "DosHooks.h"
#include "viewkit/EntryText.h"

#include "database/BreakCodes.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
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
    // A failure is shown; the database keeps the change.
    if (dosActive() && dosHooks().writeConcur) {
        if (const Outcome o = dosHooks().writeConcur(); !o.ok())
            prompter().message(dos::concurFailureText(o), QString(), Prompter::Icon::None, Prompter::Buttons::Ok);
    }
    LoadBreakCodes(state().gDBPath);
    if (auto *s = viewkit::shell())
        s->refreshOpenViews();
}

QString RenumberBreakCodes()
{
    QString error;
    try {
        DbAccess db;
        error = BreakCodeStore(*db).renumber().message();
    } catch (const db::DbError &e) {
        error = e.text();
    }
    breakCodesChanged();
    return error;
}

} // namespace dk::masterdata
