// department FOLDER [N]: a station's Departments view saves departments as
// a user keys them: department 02's name and hours a day changed (its name
// "Press" becomes "Offset press", so its operations files Pre02.dat and
// Pre02.std become Off02.dat and Off02.std), then a new department 07, then
// department 04 deleted, whose one operation was deleted before (its
// operations files, their slots empty, go with it). Each save writes
// Dept.dat and DeptHrs.dat. N: only the first N saves.
#include "Scenarios.h"
#include "ViewKeys.h"

#include "database/ProgramState.h"
#include "dos/files/DosFiles.h"
#include "dos/files/SaveJournal.h"
#include "masterdata/DepartmentsView.h"
#include "platform/Services.h"
#include "platform/db/Database.h"
#include "platform/testing/ScriptedPrompter.h"
#include "shop/DosWriteContext.h"

#include <cstdio>

namespace dk::crashchild {

namespace {
// Department 04's one operation deleted as the Operations view deletes it:
// its row, and its slot of Shi04.dat cleared.
void deleteShippingsOperation()
{
    db::Database &db = sharedDatabase();
    const dos::Context ctx = shop::dosContext(db);
    const Outcome o = dos::SaveJournal::save(ctx, [&](dos::SaveJournal &journal) {
        db.exec(QStringLiteral("DELETE FROM OPN WHERE DEPTID = '04' AND OPN = '001'"));
        return journal.run([&] { return dos::deleteDOSOpn(ctx, {"04", "Shipping", "", "", "", "", "001"}); });
    });
    if (!o.ok())
        std::fprintf(stderr, "crash_child: operation 04001 was not deleted: %s\n", qPrintable(o.message()));
}

int saveDepartments(const ChildArgs &a)
{
    return saveInTurn(a, [] { return std::make_unique<masterdata::DepartmentsView>(); },
                      {[](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_PageDown); // 02
                           pressKey(v, Qt::Key_F2);
                           typeInto(v, QStringLiteral("txtName"), QStringLiteral("Offset press"));
                           typeInto(v, QStringLiteral("txtHrsDay"), QStringLiteral("7.5"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           pressKey(v, Qt::Key_Insert);
                           typeInto(v, QStringLiteral("txtDeptID"), QStringLiteral("7"));
                           typeInto(v, QStringLiteral("txtName"), QStringLiteral("Mailing"));
                           typeInto(v, QStringLiteral("txtCostHr"), QStringLiteral("30"));
                           typeInto(v, QStringLiteral("txtHrsDay"), QStringLiteral("8"));
                           pressKey(v, Qt::Key_F10);
                       },
                       [](viewkit::MaintenanceView *v) {
                           // The question before the delete answered Yes, as the user does.
                           static test::ScriptedPrompter answers;
                           answers.answer(Prompter::Answer::Yes);
                           installPrompter(&answers);
                           pressKey(v, Qt::Key_Home);
                           for (int i = 0; i < 3; ++i)
                               pressKey(v, Qt::Key_PageDown); // 04
                           pressKey(v, Qt::Key_D, Qt::AltModifier);
                       }},
                      deleteShippingsOperation);
}
} // namespace

DK_CRASH_SCENARIO("department", saveDepartments);

} // namespace dk::crashchild
