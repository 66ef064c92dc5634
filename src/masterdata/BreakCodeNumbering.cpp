#include "BreakCodeNumbering.h"
#include "shop/masterdata/BreakCodeStore.h"

#include "shop/DosWriteContext.h"
#include "DosHooks.h"
#include "dos/files/UndoJournal.h"

#include "database/BreakCodes.h"
#include "database/Messages.h"
#include "database/ProgramState.h"
#include "platform/Services.h"
#include "platform/prompter/Prompter.h"
#include "viewkit/Shell.h"

namespace dk::masterdata {

// The record-maintenance pattern is the view kit's.
using namespace dk::viewkit;

Outcome writeBreakCodeFile(db::Database &db)
{
    // The file's lines follow the codes' numbers: the new code's too.
    if (Outcome o = BreakCodeStore(db).renumber(); !o.ok())
        return o;
    if (!dosActive() || !dosHooks().writeConcur)
        return Outcome::done();
    const Outcome o = dosHooks().writeConcur(shop::dosContext(db));
    return o.ok() ? o : Outcome::failed(dos::concurFailureText(state().dosDir, o));
}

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
        db::Database &db = sharedDatabase();
        // The file's writes go back when the numbers do not commit.
        dos::SaveJournal journal(shop::dosContext(db));
        outcome = [&] {
            try {
                db::Transaction t(db);
                if (Outcome o = journal.run([&] { return writeBreakCodeFile(db); }); !o.ok())
                    return o;
                t.commit();
                return Outcome::done();
            } catch (const db::DbError &e) {
                return Outcome::failed(e);
            }
        }();
        journal.settle(outcome);
    } catch (const db::DbError &e) {
        outcome = Outcome::failed(e);
    }
    breakCodesChanged();
    return outcome;
}

} // namespace dk::masterdata
